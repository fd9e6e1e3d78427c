// What every peer test file shares: the camera's ports and password, a log-in, and promise forms of the client.
'use strict';

const assert = require('node:assert/strict');
const { Cam } = require('onvif');

const onvifPort = Number(process.env.ONVIF_PORT);
const devicePort = Number(process.env.DEVICE_PORT);
const password = process.env.CAMERA_PASSWORD;
// The second camera, with an RTSP stream, and its stream's port.
const streamOnvifPort = Number(process.env.STREAM_ONVIF_PORT);
const rtspPort = Number(process.env.RTSP_PORT);

function connect(pass, port = onvifPort) {
  return new Promise((resolve, reject) => {
    const cam = new Cam({ hostname: '127.0.0.1', port, username: 'admin', password: pass,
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

module.exports = { onvifPort, devicePort, password, streamOnvifPort, rtspPort, connect, call, waitUntilIdle,
                   assertNear };
