# The front door: `make test` sets up, builds and runs every test;
# `make run` shows the listing on a sample file.
.PHONY: all setup build test run clean

all: build

setup:
	@setup/install-packages

build/CMakeCache.txt: | setup
	cmake --preset i386

build: setup build/CMakeCache.txt
	cmake --build --preset i386

test: build
	ctest --preset i386 -j $$(nproc)

# The listing at work on a sample: one section whole, then in a buffer too
# small for it, where the fit rule cuts a name and the command says so.
sample = examples/setup.ini
run: build
	@echo '$$ list-entries --sections $(sample)'
	@build/tools/list-entries --sections $(sample)
	@echo; echo '$$ list-entries $(sample) Files'
	@build/tools/list-entries $(sample) Files
	@echo; echo '$$ list-entries --size 48 $(sample) Files'
	@build/tools/list-entries --size 48 $(sample) Files
	@echo; echo '$$ list-entries --raw --size 48 $(sample) Files | od -c'
	@build/tools/list-entries --raw --size 48 $(sample) Files 2>/dev/null | od -c

clean:
	rm -rf build
