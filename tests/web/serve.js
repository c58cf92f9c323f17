// A static file server on the loopback, for the page's tests: the page is plain files, and a
// browser gives pages opened from file:// no workers or modules. It sends the headers of the
// site's _headers file with every file, as the static hosts that read that file do.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `folder` on an unused port of `host` (the loopback, unless another is given); resolves
// with the server and its address.
function serve(folder, host = '127.0.0.1') {
  // "/*" and its indented "Name: value" lines: the only form the site's file uses.
  const headers = {};
  const file = path.join(folder, '_headers');
  if (fs.existsSync(file)) {
    for (const [, name, value] of fs.readFileSync(file, 'utf8').matchAll(/^\s+([\w-]+):\s*(.*)$/gm)) {
      headers[name.toLowerCase()] = value;
    }
  }
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { ...headers, 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, host, () => resolve({ server, url: `http://${host}:${server.address().port}/` }));
  });
}

module.exports = { serve };
