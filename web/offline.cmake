# Fills in the service worker (sw.js) for the page in DIR: the list of every
# file there and a cache name tied to their content, so that a new build is
# a new cache. Run by the build once everything else is written:
#   cmake -DDIR=... -DTEMPLATE=.../sw.js -P offline.cmake
file(GLOB names RELATIVE ${DIR} ${DIR}/*)
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(listing "")
set(quoted "'./'")
foreach(name ${names})
  if(NOT IS_DIRECTORY ${DIR}/${name})
    file(SHA256 ${DIR}/${name} hash)
    string(APPEND listing "${name} ${hash}\n")
    string(APPEND quoted ", '${name}'")
  endif()
endforeach()
file(READ ${TEMPLATE} worker)
string(APPEND listing "${worker}")
string(SHA256 content "${listing}")
string(SUBSTRING ${content} 0 16 content)
string(REPLACE "@CONTENT@" ${content} worker "${worker}")
string(REPLACE "'@FILES@'" "${quoted}" worker "${worker}")
# Written only when it changed, so an unchanged build leaves it alone.
file(CONFIGURE OUTPUT ${DIR}/sw.js CONTENT "${worker}" @ONLY)
