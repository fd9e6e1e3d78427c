// The peer client reads the media service's video configurations and is refused a stream; of a camera with a
// stream, it reads the stream's H.264 encoder and the stream's URI.
// Environment: ONVIF_PORT and DEVICE_PORT of a running camera, CAMERA_PASSWORD its password;
// STREAM_ONVIF_PORT and RTSP_PORT of one with a stream and the same password.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { password, streamOnvifPort, rtspPort, connect, call } = require('./peer-common');

const mediaNamespace = 'http://www.onvif.org/ver10/media/wsdl';

// Calls a callback-style method of cam and resolves its error, result and the raw reply alike.
function answer(cam, method, ...args) {
  return new Promise((resolve) => {
    cam[method](...args, (error, result, xml) => resolve({ error, result, xml }));
  });
}

// A media operation the client has no method for, through its own request method: the parsed body.
function raw(cam, body) {
  return new Promise((resolve, reject) => {
    cam._request({ service: 'media', body: cam._envelopeHeader() + body + cam._envelopeFooter() },
                 (error, data) => (error ? reject(error) : resolve(data[0])));
  });
}

test('the video source configurations are the profile\'s', async () => {
  const cam = await connect(password);
  const inProfile = cam.profiles[0].videoSourceConfiguration;
  const all = await call(cam, 'getVideoSourceConfigurations');
  assert.equal(all.length, 1);
  assert.equal(all[0].token, inProfile.$.token);
  assert.equal(all[0].sourceToken, inProfile.sourceToken);
  assert.deepEqual(all[0].bounds, { x: 0, y: 0, width: inProfile.bounds.$.width, height: inProfile.bounds.$.height });
  assert.equal(all[0].bounds.width, 640);

  const one = await raw(cam, `<GetVideoSourceConfiguration xmlns="${mediaNamespace}">` +
                             `<ConfigurationToken>${all[0].token}</ConfigurationToken>` +
                             '</GetVideoSourceConfiguration>');
  assert.equal(one.getVideoSourceConfigurationResponse[0].configuration[0].$.token, all[0].token);
});

test('the video encoder configurations and their options are the profile\'s', async () => {
  const cam = await connect(password);
  const inProfile = cam.profiles[0].videoEncoderConfiguration;
  const all = await call(cam, 'getVideoEncoderConfigurations');
  assert.equal(all.length, 1);
  assert.deepEqual(all[0], inProfile);
  assert.equal(inProfile.encoding, 'JPEG');
  const one = await call(cam, 'getVideoEncoderConfiguration', inProfile.$.token);
  assert.deepEqual(one, inProfile);

  const options = await call(cam, 'getVideoEncoderConfigurationOptions',
                             { configurationToken: inProfile.$.token, profileToken: cam.profiles[0].$.token });
  assert.deepEqual(options.JPEG.resolutionsAvailable, inProfile.resolution);
  assert.deepEqual(options.JPEG.frameRateRange, { min: inProfile.rateControl.frameRateLimit,
                                                  max: inProfile.rateControl.frameRateLimit });
  assert.ok(options.qualityRange.min <= inProfile.quality && inProfile.quality <= options.qualityRange.max,
            JSON.stringify(options.qualityRange));
  // Without a token, which the client's method always sends: the same options.
  const untargeted = await raw(cam, `<GetVideoEncoderConfigurationOptions xmlns="${mediaNamespace}"/>`);
  assert.ok(untargeted.getVideoEncoderConfigurationOptionsResponse, JSON.stringify(untargeted));

  const unknown = await answer(cam, 'getVideoEncoderConfiguration', 'no such token');
  assert.ok(unknown.error, 'an unknown configuration is refused');
  assert.match(unknown.xml, /ter:NoConfig/);
});

test('a stream is refused as a stream setup the camera does not offer', async () => {
  const cam = await connect(password);
  for (const protocol of ['RTSP', 'UDP', 'HTTP']) {
    const refused = await answer(cam, 'getStreamUri', { protocol });
    assert.ok(refused.error, `a stream over ${protocol}`);
    assert.match(refused.xml, /ter:InvalidArgVal[\s\S]*ter:InvalidStreamSetup/);
  }
  const noProfile = await answer(cam, 'getStreamUri', { protocol: 'RTSP', profileToken: 'no such profile' });
  assert.match(noProfile.xml, /ter:NoProfile/);
});

test('with a stream the encoder is the stream\'s H.264, and its options offer it', async () => {
  const cam = await connect(password, streamOnvifPort);
  const inProfile = cam.profiles[0].videoEncoderConfiguration;
  assert.equal(inProfile.encoding, 'H264');
  // The scenario's stream section's defaults: 640 x 360, 15 frames a second, 1000 kbit/s.
  assert.deepEqual(inProfile.resolution, { width: 640, height: 360 });
  assert.equal(inProfile.rateControl.frameRateLimit, 15);
  assert.equal(inProfile.rateControl.bitrateLimit, 1000);
  assert.deepEqual(inProfile.H264, { govLength: 15, H264Profile: 'Baseline' });
  const all = await call(cam, 'getVideoEncoderConfigurations');
  assert.deepEqual(all, [inProfile]);

  const options = await call(cam, 'getVideoEncoderConfigurationOptions',
                             { configurationToken: inProfile.$.token, profileToken: cam.profiles[0].$.token });
  const rate = inProfile.rateControl.frameRateLimit;
  assert.deepEqual(options.H264, {
    resolutionsAvailable: inProfile.resolution,
    govLengthRange: { min: inProfile.H264.govLength, max: inProfile.H264.govLength },
    frameRateRange: { min: rate, max: rate },
    encodingIntervalRange: { min: 1, max: 1 },
    H264ProfilesSupported: 'Baseline',
  });
  assert.ok(options.JPEG, 'the snapshots\' encoding stays on offer');
});

test('with a stream GetStreamUri names it for RTSP and UDP, not for HTTP', async () => {
  const cam = await connect(password, streamOnvifPort);
  for (const protocol of ['RTSP', 'UDP']) {
    const uri = await call(cam, 'getStreamUri', { protocol });
    assert.deepEqual(uri, { uri: `rtsp://127.0.0.1:${rtspPort}/stream`, invalidAfterConnect: false,
                            invalidAfterReboot: false, timeout: 'PT0S' }, protocol);
  }
  const tunnelled = await answer(cam, 'getStreamUri', { protocol: 'HTTP' });
  assert.ok(tunnelled.error);
  assert.match(tunnelled.xml, /ter:InvalidArgVal[\s\S]*ter:InvalidStreamSetup/);
});
