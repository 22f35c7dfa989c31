# Sourced by the web scripts: what Debian's emscripten needs to run on this machine, and the
# flags every library of the web build is compiled with.
# emcc's own JavaScript tools find their modules (acorn) where Debian installs them.
export NODE_PATH=/usr/share/nodejs
# Threads (the worker pool, OpenCV's loops) need every object built for shared memory; the app
# catches exceptions, so C++ is built with emscripten's exception support. The optimisation
# level is kept apart: configure checks link many small programs, twice as fast unoptimised.
export WEB_CFLAGS="-pthread -fexceptions"
export WEB_OPT="-O2"
# node's own fetch cannot read a file: path, which emscripten's loader hands it when it runs
# outside a browser; the loader falls back to reading the file when fetch is absent. (emcmake's
# default runner adds --experimental-wasm-threads, which this node refuses.)
export WEB_NODE="node --no-experimental-fetch"
