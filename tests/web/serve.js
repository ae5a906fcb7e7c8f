// A plain static file server for build/web/ on 127.0.0.1, as any web host would serve the folder:
// no special headers. Prints "http://127.0.0.1:PORT/" when it listens. Usage: node serve.js DIR [PORT]
// The tests may hold a file back, as a server that stops sending does: `server.hold('/NAME')`
// answers that path with its headers and the first quarter of its body, then nothing until the
// function it returns is called, which sends the rest.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.gz': 'application/gzip', '.nfo': 'text/plain',
};

function serve(dir, port, onListening) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      const type = types[path.extname(file).toLowerCase()] || 'application/octet-stream';
      const held = holds.get(url.pathname);
      if (!held) {
        res.writeHead(200, {'Content-Type': type}).end(body);
        return;
      }
      // The length, as most servers send it: the page can tell how much of the file it has.
      res.writeHead(200, {'Content-Type': type, 'Content-Length': body.length});
      const sent = body.length >> 2;
      res.write(body.subarray(0, sent));
      held.then(() => { if (!res.destroyed) res.end(body.subarray(sent)); });
    });
  });
  const holds = new Map();  // path -> promise of its release
  server.hold = (held) => {
    let release;
    holds.set(held, new Promise((resolve) => { release = resolve; }));
    return () => {
      holds.delete(held);
      release();
    };
  };
  server.listen(port, '127.0.0.1', () => onListening(`http://127.0.0.1:${server.address().port}/`));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.js DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port || 0), (address) => console.log(address));
}
