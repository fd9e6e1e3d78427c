// A peer ONVIF client nobody here wrote (the npm package "onvif") against the simulator's ONVIF face.
// Environment: ONVIF_PORT and DEVICE_PORT of a running camera, CAMERA_PASSWORD its password.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { Cam } = require('onvif');

const onvifPort = Number(process.env.ONVIF_PORT);
const devicePort = Number(process.env.DEVICE_PORT);
const password = process.env.CAMERA_PASSWORD;

function connect(pass) {
  return new Promise((resolve, reject) => {
    const cam = new Cam({ hostname: '127.0.0.1', port: onvifPort, username: 'admin', password: pass,
                          autoconnect: false, timeout: 5000 });
    cam.connect((error) => (error ? reject(error) : resolve(cam)));
  });
}

// Calls a callback-style method of cam as a promise.
function call(cam, method, ...args) {
  return new Promise((resolve, reject) => {
    cam[method](...args, (error, result) => (error ? reject(error) : resolve(result)));
  });
}

async function waitUntilIdle(cam) {
  for (let i = 0; i < 100; ++i) {
    const status = await call(cam, 'getStatus', {});
    if (status.moveStatus.panTilt === 'IDLE' && status.moveStatus.zoom === 'IDLE') {
      return status;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the camera never came to rest');
}

function assertNear(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 1e-6, `${what}: ${actual} is not ${expected}`);
}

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
