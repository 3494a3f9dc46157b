# WebAssembly build of the engine and the web page with Debian's emscripten.
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release
# (or: emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release)
# Builds the engine library, the module web/torva.js and the page in build-wasm/web/;
# the tests, the benchmarks and the command are native only.
find_file(TORVA_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
  PATHS /usr/share/emscripten/cmake/Modules/Platform $ENV{EMSDK}/upstream/emscripten/cmake/Modules/Platform
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
include(${TORVA_EMSCRIPTEN_TOOLCHAIN})
