// A peer ONVIF client nobody here wrote (the npm package "onvif") against the simulator's ONVIF face.
// Environment: ONVIF_PORT and DEVICE_PORT of a running camera, CAMERA_PASSWORD its password.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { onvifPort, devicePort, password, connect, call, waitUntilIdle, assertNear } = require('./peer-common');

test('connects with the password and reads the profile, the device and the snapshot URI', async () => {
  const cam = await connect(password);
  assert.equal(cam.profiles.length, 1);
  assert.ok(cam.profiles[0].PTZConfiguration, 'the profile has a PTZ configuration');
  const info = await call(cam, 'getDeviceInformation');
  assert.equal(info.model, 'KeloMira Camera Simulator');
  const snapshot = await call(cam, 'getSnapshotUri', {});
  assert.equal(snapshot.uri, `http://127.0.0.1:${devicePort}/snapshot.jpg`);
});

test('moves absolutely and reads the position back', async () => {
  const cam = await connect(password);
  await call(cam, 'absoluteMove', { x: 0.25, y: -0.5, zoom: 0.1 });
  const status = await waitUntilIdle(cam);
  assertNear(status.position.x, 0.25, 'pan');
  assertNear(status.position.y, -0.5, 'tilt');
  assertNear(status.position.zoom, 0.1, 'zoom');
});

test('lists the presets and goes to one', async () => {
  const cam = await connect(password);
  const presets = await call(cam, 'getPresets', {});
  assert.equal(Object.keys(presets).length, 12);
  const token = presets[Object.keys(presets)[2]];
  await call(cam, 'gotoPreset', { preset: token });
  const status = await waitUntilIdle(cam);
  // The third default preset: pan 151, tilt 10, zoom 1 in the generic spaces of the default limits.
  assertNear(status.position.x, 151 / 180 - 1, 'pan');
  assertNear(status.position.y, 1 - 2 * (10 + 15) / 90, 'tilt');
  assertNear(status.position.zoom, 0, 'zoom');
});

test('reads the media and PTZ services\' capabilities and the video source after its log-in', async () => {
  const cam = await connect(password);
  const media = await call(cam, 'getMediaServiceCapabilities');
  assert.equal(String(media.streamingCapabilities.$.NoRTSPStreaming), 'true', JSON.stringify(media));
  assert.equal(String(media.$.SnapshotUri), 'true', JSON.stringify(media));
  const ptz = await new Promise((resolve, reject) => {
    cam._request({
      service: 'ptz',
      body: cam._envelopeHeader() + '<GetServiceCapabilities xmlns="http://www.onvif.org/ver20/ptz/wsdl"/>' +
        cam._envelopeFooter(),
    }, (error, data, xml) => (error ? reject(error) : resolve(String(xml))));
  });
  assert.match(ptz, /MoveStatus="true"/);
  assert.match(ptz, /StatusPosition="true"/);
  const sources = await call(cam, 'getVideoSources');
  const source = Array.isArray(sources) ? sources[0] : sources;
  assert.equal(source.$.token, 'VideoSource_1');
  assert.equal(Number(source.resolution.width), 640);
});

test('a wrong password is refused', async () => {
  // What a client needs before it logs in is open to it; what the camera does and sees is not.
  let cam;
  try {
    cam = await connect('not the password');
  } catch (error) {
    assert.match(String(error), /NotAuthorized|not authorized/i);
    return;
  }
  const profileToken = 'Profile_1';  // the client could not read the profiles to pick one
  await assert.rejects(call(cam, 'getStatus', { profileToken }), /NotAuthorized|not authorized/i);
  await assert.rejects(call(cam, 'absoluteMove', { profileToken, x: 0, y: 0, zoom: 0 }),
                       /NotAuthorized|not authorized/i);
});

test('the services and their capabilities are read before a log-in', async () => {
  const cam = await connect('not the password');
  const services = await call(cam, 'getServices', { includeCapability: true });
  const namespaces = services.map((service) => service.namespace);
  assert.ok(namespaces.includes('http://www.onvif.org/ver20/ptz/wsdl'), JSON.stringify(namespaces));
  const time = await call(cam, 'getSystemDateAndTime');
  assert.ok(Math.abs(time.getTime() - Date.now()) < 60000, `the camera's clock: ${time}`);
  const capabilities = await call(cam, 'getServiceCapabilities');
  assert.ok(JSON.stringify(capabilities).includes('UsernameToken'), JSON.stringify(capabilities));
});
