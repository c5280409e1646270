# emcc names the data package by the path it was written to, a path of the
# build machine; the page knows it only as kitty.data beside kitty.js.
#   cmake -DFILE=.../kitty.js -DDIR=... -P relative-names.cmake
file(READ ${FILE} text)
string(REPLACE "${DIR}/" "" text "${text}")
file(WRITE ${FILE} "${text}")
