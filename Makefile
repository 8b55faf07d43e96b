# The front door: `make test` sets up, builds and runs every test.
.PHONY: all setup build test clean

all: build

setup:
	@setup/install-packages

build/CMakeCache.txt: | setup
	cmake --preset i386

build: setup build/CMakeCache.txt
	cmake --build --preset i386

test: build
	ctest --preset i386 -j $$(nproc)

clean:
	rm -rf build
