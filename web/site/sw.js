// korweb's service worker: keeps every file of the site, so that the page
// opens and plays with the network off once it has been visited. The build
// writes the list of files and a version made from their contents; a new
// version replaces the files kept before.
'use strict';
const VERSION = 'korweb-unbuilt';
const FILES = ['./'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== VERSION).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept file first (the address's query and fragment aside); the network
// only for what the site does not hold.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(VERSION)
    .then((cache) => cache.match(e.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(e.request)));
});
