// The peer client edits the face's presets with its own methods and its preset tours with raw requests (it
// has no methods of its own for them). Leaves the presets and tours as it found them: files after it count them.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { password, connect, call, waitUntilIdle, assertNear } = require('./peer-common');

const ptz = 'http://www.onvif.org/ver20/ptz/wsdl';
const schema = 'http://www.onvif.org/ver10/schema';

// One PTZ operation through the client's own request path (its envelope, its WS-Security header); resolves
// with the answer's XML text, or with the error and that text of a fault.
function raw(cam, operation, inner) {
  return new Promise((resolve) => {
    cam._request({
      service: 'ptz',
      body: cam._envelopeHeader() + `<${operation} xmlns="${ptz}" xmlns:tt="${schema}">` +
        `<ProfileToken>${cam.activeSource.profileToken}</ProfileToken>${inner}</${operation}>` +
        cam._envelopeFooter(),
    }, (error, data, xml) => resolve({ error, xml: String(xml || '') }));
  });
}

function valueOf(xml, local) {
  const match = new RegExp(`<(?:\\w+:)?${local}>([^<]*)</`).exec(xml);
  return match ? match[1] : undefined;
}

test('sets a preset where the camera stands, goes back to it, saves it anew and removes it', async () => {
  const cam = await connect(password);
  await call(cam, 'absoluteMove', { x: -0.3, y: 0.2, zoom: 0.05 });
  await waitUntilIdle(cam);
  // The client hands on the answer as it parsed it; the token is read from its XML text.
  const token = await new Promise((resolve, reject) => {
    cam.setPreset({ presetName: 'Peer Dock' },
      (error, data, xml) => (error ? reject(error) : resolve(valueOf(String(xml), 'PresetToken'))));
  });
  assert.equal(token, '13', 'the first free number');
  let presets = await call(cam, 'getPresets', {});
  assert.equal(Object.keys(presets).length, 13);
  assert.equal(String(presets['Peer Dock']), token, 'the answered token is the listed one');

  await call(cam, 'absoluteMove', { x: 0.5, y: -0.5, zoom: 0 });
  await waitUntilIdle(cam);
  await call(cam, 'gotoPreset', { preset: token });
  let status = await waitUntilIdle(cam);
  assertNear(status.position.x, -0.3, 'pan');
  assertNear(status.position.y, 0.2, 'tilt');
  assertNear(status.position.zoom, 0.05, 'zoom');

  await call(cam, 'absoluteMove', { x: 0.1, y: 0.1, zoom: 0 });
  await waitUntilIdle(cam);
  await call(cam, 'setPreset', { presetName: 'Peer Dock', presetToken: token });
  await call(cam, 'gotoPreset', { preset: '1' });
  await waitUntilIdle(cam);
  await call(cam, 'gotoPreset', { preset: token });
  status = await waitUntilIdle(cam);
  assertNear(status.position.x, 0.1, 'pan of the preset saved anew');

  await call(cam, 'removePreset', { presetToken: token });
  presets = await call(cam, 'getPresets', {});
  assert.equal(Object.keys(presets).length, 12);
  await assert.rejects(call(cam, 'removePreset', { presetToken: token }), /No such preset/);
});

test('creates a tour, fills it, runs it and removes it with raw requests', async () => {
  const cam = await connect(password);
  const created = await raw(cam, 'CreatePresetTour', '');
  assert.ifError(created.error);
  const token = valueOf(created.xml, 'PresetTourToken');
  assert.equal(token, '4');

  const spots = '<tt:TourSpot><tt:PresetDetail><tt:PresetToken>3</tt:PresetToken></tt:PresetDetail>' +
    '<tt:StayTime>PT2S</tt:StayTime></tt:TourSpot>' +
    '<tt:TourSpot><tt:PresetDetail><tt:PresetToken>4</tt:PresetToken></tt:PresetDetail>' +
    '<tt:StayTime>PT1S</tt:StayTime></tt:TourSpot>';
  const modified = await raw(cam, 'ModifyPresetTour',
    `<PresetTour token="${token}"><tt:Name>Peer round</tt:Name>${spots}</PresetTour>`);
  assert.ifError(modified.error);
  const read = await raw(cam, 'GetPresetTour', `<PresetTourToken>${token}</PresetTourToken>`);
  assert.ifError(read.error);
  assert.equal(valueOf(read.xml, 'Name'), 'Peer round');
  assert.equal((read.xml.match(/TourSpot>/g) || []).length, 4, 'two spots, open and close');

  const bad = await raw(cam, 'ModifyPresetTour', `<PresetTour token="${token}"><tt:TourSpot><tt:PresetDetail>` +
    '<tt:PresetToken>99</tt:PresetToken></tt:PresetDetail></tt:TourSpot></PresetTour>');
  assert.ok(bad.error && /InvalidPresetTour/.test(bad.xml), bad.xml);

  const options = await raw(cam, 'GetPresetTourOptions', `<PresetTourToken>${token}</PresetTourToken>`);
  assert.ifError(options.error);
  assert.equal(valueOf(options.xml, 'Direction'), 'Forward');

  const started = await raw(cam, 'OperatePresetTour',
    `<PresetTourToken>${token}</PresetTourToken><Operation>Start</Operation>`);
  assert.ifError(started.error);
  const touring = await raw(cam, 'GetPresetTour', `<PresetTourToken>${token}</PresetTourToken>`);
  assert.equal(valueOf(touring.xml, 'State'), 'Touring');

  const removed = await raw(cam, 'RemovePresetTour', `<PresetTourToken>${token}</PresetTourToken>`);
  assert.ifError(removed.error);
  const tours = await raw(cam, 'GetPresetTours', '');
  assert.equal((tours.xml.match(/<(?:\w+:)?PresetTour /g) || []).length, 3, 'the three tours it found');
  await waitUntilIdle(cam);  // the running tour stopped with it
});
