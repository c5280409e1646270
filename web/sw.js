// The page kept for a visit without the network. On install every file of
// the page goes into a cache named for the build's content (the build fills
// in the name and the list); a visit is served from it, and from the network
// only what it lacks. A new build's worker brings a cache of its own, which
// serves from the next visit on, and drops the old one.
const CACHE = 'kitty-@CONTENT@';
const FILES = ['@FILES@'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('kitty-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's settings ride on its address (?VPC_FM=none): one copy serves all.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(e.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(e.request)));
});
