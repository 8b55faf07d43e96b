# The front door: `make test` sets up, builds and runs every test;
# `make run` shows the listing on a sample file.
.PHONY: all setup build fuzz-build test run fuzz coverage bench prove package package-repro package-check clean

JOBS := $(shell nproc)
FUZZ_SECONDS ?= 60
# As DIRERIZI_FUZZ_MAX_LEN in fuzz/CMakeLists.txt, for the fuzz tests.
FUZZ_MAX_LEN ?= 262144
FUZZ_TARGETS := listing ini_open ini_pieces ini_roundtrip ini_roundtrip_utf16

all: build

setup:
	@setup/install-packages

build/CMakeCache.txt: | setup
	cmake --preset i386
build-fuzz/CMakeCache.txt: | setup
	cmake --preset i386-fuzz
build-coverage/CMakeCache.txt: | setup
	cmake --preset i386-coverage

build: setup build/CMakeCache.txt
	cmake --build --preset i386

fuzz-build: setup build-fuzz/CMakeCache.txt
	cmake --build --preset i386-fuzz

# The tests, then each fuzz target for a few seconds.
test: build fuzz-build
	ctest --preset i386 -j $(JOBS)
	ctest --preset i386-fuzz -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; what it finds lands in build-fuzz/fuzz/.
fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) \
	    -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/fuzz/ build-fuzz/fuzz/corpus/$$t fuzz/corpus/$$t \
	    || exit 1; \
	done

# Line and branch coverage of the module and the INI layer from the tests.
coverage: setup build-coverage/CMakeCache.txt
	cmake --build --preset i386-coverage
	find build-coverage -name '*.gcda' -delete
	ctest --preset i386-coverage -j $(JOBS)
	gcovr $(coverage_report) --txt -
	gcovr $(coverage_report) --txt - --branches

# The objects the tests run: the module and the INI layer's static archive.
coverage_report = --root . --filter installer/ --filter ini/ --exclude-throw-branches \
  build-coverage/installer/CMakeFiles/direrizi_object.dir build-coverage/ini/CMakeFiles/ini.dir

# The module's cost per entry against the floor of the INI interface; then
# list-entries end to end against two INI parsers and `wc -l`, and a seek
# in files of many sections; then section names made to share a hash bucket
# against random ones. All always run; any missing a target fails.
bench: build
	@status=0; build/bench/bench || status=1; echo; \
	  build/bench/end_to_end || status=1; echo; \
	  build/bench/hostile_names || status=1; exit $$status

# The machine-checked proof of the listing: fails unless every goal is proved.
prove: build
	build/prove/prove-listing

# The Debian packages for i386, built from a copy of the tree in
# build/debian/src as Debian's build daemons do, tests included, and checked
# with blhc and lintian; they land in build/debian/.
deb_dir = build/debian
package: setup
	package/build-debs $(deb_dir)

# The packages built twice with reprotest, every .deb identical: root only.
package-repro: setup
	package/repro-debs $(deb_dir)

# The packages built, built reproducibly, tested as installed with
# autopkgtest and purged, then installed and purged by piuparts: root only.
package-check: setup
	package/check-debs $(deb_dir)

# The listing at work on a sample: one section whole, then in a buffer too
# small for it, where the fit rule cuts a name and the command says so.
# Only the command and what it links are built: a first look needs no tests.
sample = examples/setup.ini
run: setup build/CMakeCache.txt
	cmake --build --preset i386 --target list-entries
	@echo '$$ list-entries --sections $(sample)'
	@build/tools/list-entries --sections $(sample)
	@echo; echo '$$ list-entries $(sample) Files'
	@build/tools/list-entries $(sample) Files
	@echo; echo '$$ list-entries --size 48 $(sample) Files'
	@build/tools/list-entries --size 48 $(sample) Files
	@echo; echo '$$ list-entries --raw --size 48 $(sample) Files | od -c'
	@build/tools/list-entries --raw --size 48 $(sample) Files 2>/dev/null | od -c

clean:
	rm -rf build build-fuzz build-coverage
