// The peer client's continuous and relative moves, its Stop of either kind of axis and the home position,
// against the simulator's ONVIF face with its default speeds and start [180, 30, 1].
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { password, connect, call, waitUntilIdle, assertNear } = require('./peer-common');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('the node and the configuration options declare the moves, home and the time-out range', async () => {
  const cam = await connect(password);
  const nodes = await call(cam, 'getNodes');
  const node = Object.values(nodes)[0];
  const spaces = node.supportedPTZSpaces;
  for (const space of ['absolutePanTiltPositionSpace', 'relativePanTiltTranslationSpace',
                       'continuousPanTiltVelocitySpace', 'continuousZoomVelocitySpace', 'panTiltSpeedSpace']) {
    assert.ok(space in spaces, `${space} in ${JSON.stringify(spaces)}`);
  }
  assert.equal(String(node.homeSupported), 'true');
  const token = Object.keys(cam.configurations || {})[0] || 'PtzConfig_1';
  const options = await call(cam, 'getConfigurationOptions', token);
  assert.equal(options.spaces.continuous.x.min, -1);
  assert.equal(options.spaces.continuous.x.max, 1);
  assert.equal(options.spaces.relative.zoom.max, 1);
  assert.equal(options.spaces.common.x.max, 1);
  assert.equal(String(options.ptzTimeout.min), 'PT0.1S');
  assert.equal(String(options.ptzTimeout.max), 'PT60S');
});

test('turns continuously until its time-out, and stops zoom and pan each on its own', async () => {
  const cam = await connect(password);
  await call(cam, 'absoluteMove', { x: 0, y: 0, zoom: 0 });
  await waitUntilIdle(cam);
  // A tenth of 180 degrees a second for half a second: 9 degrees, a twentieth of the generic pan range.
  await call(cam, 'continuousMove', { x: 0.1, y: 0, zoom: 0, timeout: 500 });
  const ended = await waitUntilIdle(cam);
  assertNear(ended.position.x, 0.05, 'pan after the time-out');

  await call(cam, 'continuousMove', { x: 0.5, y: 0, zoom: 0.5, timeout: 10000 });
  await call(cam, 'stop', { panTilt: false, zoom: true });
  const zoomStopped = await call(cam, 'getStatus', {});
  await sleep(100);
  const panGoesOn = await call(cam, 'getStatus', {});
  assert.equal(panGoesOn.position.zoom, zoomStopped.position.zoom);
  assert.ok(panGoesOn.position.x > zoomStopped.position.x, 'pan turns on after zoom stopped');
  await call(cam, 'stop', { panTilt: true, zoom: false });
  const status = await call(cam, 'getStatus', {});
  assert.equal(status.moveStatus.panTilt, 'IDLE');
});

test('moves relatively, and goes home to where it was set', async () => {
  const cam = await connect(password);
  await call(cam, 'absoluteMove', { x: 0, y: 0, zoom: 0 });
  await waitUntilIdle(cam);
  await call(cam, 'setHomePosition', {});
  // A tenth of each range: pan and tilt from -1 to 1, zoom from 0 to 1.
  await call(cam, 'relativeMove', { x: 0.1, y: -0.1, zoom: 0.1 });
  const moved = await waitUntilIdle(cam);
  assertNear(moved.position.x, 0.2, 'pan');
  assertNear(moved.position.y, -0.2, 'tilt');
  assertNear(moved.position.zoom, 0.1, 'zoom');
  await assert.rejects(call(cam, 'relativeMove', { x: 1.5 }), /InvalidTranslation|from -1 to 1/);

  await call(cam, 'gotoHomePosition', { speed: { x: 1, y: 1, zoom: 1 } });
  const home = await waitUntilIdle(cam);
  assertNear(home.position.x, 0, 'pan at home');
  assertNear(home.position.y, 0, 'tilt at home');
  assertNear(home.position.zoom, 0, 'zoom at home');
});
