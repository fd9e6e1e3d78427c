// The npm "onvif" client's own absoluteMove round trip against a camera's ONVIF face: MOVES moves between two
// targets, each timed from the call until its answer; prints {"medianMs": M} on stdout.
// Environment: ONVIF_PORT, CAMERA_PASSWORD, MOVES, and NODE_PATH where "onvif" is installed.
'use strict';

const { Cam } = require('onvif');

const moves = Number(process.env.MOVES || 21);

function connect() {
  return new Promise((resolve, reject) => {
    const cam = new Cam({ hostname: '127.0.0.1', port: Number(process.env.ONVIF_PORT), username: 'admin',
                          password: process.env.CAMERA_PASSWORD, autoconnect: false, timeout: 10000 });
    cam.connect((error) => (error ? reject(error) : resolve(cam)));
  });
}

function absoluteMove(cam, target) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    cam.absoluteMove(target, (error) => (error ? reject(error) : resolve(Number(process.hrtime.bigint() - start) / 1e6)));
  });
}

(async () => {
  const cam = await connect();
  const times = [];
  for (let i = 0; i < moves; ++i) {
    times.push(await absoluteMove(cam, { x: i % 2 ? 0.5 : -0.5, y: i % 2 ? 0.2 : -0.2, zoom: 0 }));
  }
  times.sort((a, b) => a - b);
  process.stdout.write(JSON.stringify({ medianMs: times[Math.floor(times.length / 2)] }) + '\n');
})().catch((error) => {
  process.stderr.write(`${error}\n`);
  process.exit(1);
});
