# SPDX-License-Identifier: MIT
# The front door: `make run` shows the listing on a sample file, `make
# check` runs the quick tests and `make test` every test; `make help` lists
# the goals. Each target first installs the packages of its tier of
# setup/install-packages, and no more: `make run` only what builds the
# command.
.PHONY: all help setup configure build check install install-strip fuzz-build test run fuzz \
  coverage bench prove package package-repro package-check clean

# The builds, by their presets (CMakePresets.json): the i386 one always,
# for the listing module, which is 32-bit x86 alone, with the layer and the
# commands; and on an amd64 machine the native one beside it, the layer and
# the commands for amd64. A goal acts on each; the native build is the one
# whose command make run shows and make install installs.
NATIVE := $(if $(filter x86_64,$(shell uname -m)),amd64,i386)
PRESETS := $(sort i386 $(NATIVE))
build_dir_i386 := build
build_dir_amd64 := build-amd64
native_dir := $(build_dir_$(NATIVE))

JOBS := $(shell nproc)
FUZZ_SECONDS ?= 60
# As DIRERIZI_FUZZ_MAX_LEN in fuzz/CMakeLists.txt, for the fuzz tests.
FUZZ_MAX_LEN ?= 262144
FUZZ_TARGETS := listing ini_open ini_pieces ini_roundtrip ini_roundtrip_utf16

all: build

# The set-up tier of each goal (setup/install-packages); `make A B`
# installs the tiers of both; help and clean install nothing.
$(foreach goal,all build configure install install-strip,$(eval tier_$(goal) = build))
$(foreach goal,test coverage prove,$(eval tier_$(goal) = test))
$(foreach goal,fuzz fuzz-build,$(eval tier_$(goal) = fuzz))
$(foreach goal,run check bench package package-repro package-check,$(eval tier_$(goal) = $(goal)))
tier_setup = run build check fuzz bench test package package-repro package-check
tiers = $(sort $(foreach goal,$(or $(MAKECMDGOALS),all),$(tier_$(goal))))

# One line a goal: what it does, and the tier it installs; then the tiers.
help_row = printf '%-19s %-48s [%s]\n'
help:
	@echo 'Each goal builds the INI layer and the commands for $(NATIVE), this machine'"'"'s'
	@echo 'architecture ($(native_dir)/), and the i386 listing module (build/)$(if $(filter-out i386,$(NATIVE)),,.)'
	$(if $(filter-out i386,$(NATIVE)),@echo 'with the layer and the commands for i386 beside it.')
	@echo
	@$(help_row) 'make run' 'build the command alone, list the sample' run
	@$(help_row) 'make, make build' 'build all, with Debian'"'"'s hardening set' build
	@$(help_row) 'make check' 'the quick tests: GoogleTest'"'"'s and the command'"'"'s' check
	@$(help_row) 'make test' 'every test: sanitizers, memcheck, static, proof' test
	@$(help_row) 'make install' 'what ships, stripped, to [DESTDIR]$(PREFIX)' build
	@$(help_row) 'make install-strip' 'the same (the GNU name for it)' build
	@$(help_row) 'make bench' 'the benchmark against two INI parsers' bench
	@$(help_row) 'make fuzz' 'each fuzz target for $(FUZZ_SECONDS) s' fuzz
	@$(help_row) 'make coverage' 'line and branch coverage from the tests' test
	@$(help_row) 'make prove' 'the proof of the listing, with Frama-C' test
	@$(help_row) 'make package' 'the Debian packages, built and linted' package
	@$(help_row) 'make package-repro' 'the packages built twice, each .deb the same' package-repro
	@$(help_row) 'make package-check' 'the packages reproduced and tested installed' package-check
	@$(help_row) 'make setup' 'every tier' all
	@$(help_row) 'make clean' 'the build folders removed' none
	@echo; echo 'The tiers, as setup/install-packages holds them:'
	@for tier in $(tier_setup); do \
	  printf '  %-14s%s\n' "$$tier" "$$(setup/install-packages --list $$tier)"; done

setup:
	@setup/install-packages $(tiers)

# Debian's hardening set for each architecture ($(1) of caller_flags), as
# the packages build with it (debian/rules), given to CMake as the caller's CFLAGS, CXXFLAGS and
# LDFLAGS; CMake reads no CPPFLAGS, so they join the compiler flags, as
# debhelper does. The build type alone sets -O. Without dpkg-buildflags
# nothing is passed and the build takes the compiler's own flags. The fuzz
# and coverage builds, which ship nothing, do without.
buildflags = $(shell DEB_HOST_ARCH=$(1) DEB_BUILD_MAINT_OPTIONS=hardening=+all \
  DEB_CFLAGS_MAINT_STRIP=-O2 DEB_CXXFLAGS_MAINT_STRIP=-O2 dpkg-buildflags --get $(2))
caller_flags = $(if $(shell command -v dpkg-buildflags),\
  CFLAGS='$(call buildflags,$(1),CFLAGS) $(call buildflags,$(1),CPPFLAGS)' \
  CXXFLAGS='$(call buildflags,$(1),CXXFLAGS) $(call buildflags,$(1),CPPFLAGS)' \
  LDFLAGS='$(call buildflags,$(1),LDFLAGS)')

# Configured again by each target (half a second when nothing changed), so
# that a build that `make run` configured without the test tools, and so
# without their tests, gains them once `make test` has installed them.
# CMake reads the caller's flags at a build folder's first configure only:
# when they are not those that configured a build folder, it is configured
# afresh.
configure: setup
	@command -v dpkg-buildflags >/dev/null || \
	  echo "dpkg-buildflags not found: built without Debian's hardening set"
	@$(foreach p,$(PRESETS),$(call configure_preset,$(p),$(build_dir_$(p))) &&) true
configure_preset = flags="$(strip $(call caller_flags,$(1)))"; fresh=; \
  [ "$$flags" = "$$(cat $(2)/caller-flags 2>/dev/null)" ] || \
  { [ ! -e $(2)/CMakeCache.txt ] || fresh=--fresh; }; \
  echo "$$flags cmake --preset $(1) $$fresh"; \
  eval "$$flags cmake --preset $(1) $$fresh" && printf '%s\n' "$$flags" >$(2)/caller-flags
build-fuzz/CMakeCache.txt: | setup
	cmake --preset i386-fuzz
build-coverage/CMakeCache.txt: | setup
	cmake --preset i386-coverage

build: configure
	$(foreach p,$(PRESETS),cmake --build --preset $(p) &&) true

# The quick tier: the plain build of the test programs and what they run,
# then the tests labelled unit, cli and docs (tests/README.md), none slow: no
# sanitizer, memcheck, static analysis, proof, fuzzing or package tool.
check: configure
	$(foreach p,$(PRESETS),cmake --build --preset $(p) --target check-programs &&) true
	$(foreach p,$(PRESETS),ctest --preset $(p) -j $(JOBS) -L '^(unit|cli|docs)$$' -LE '^slow$$' &&) true

# What the Debian packages ship, as cmake --install --strip puts it, the
# programs and shared libraries without their debug information (the
# packages keep it in their -dbgsym twins): DESTDIR and PREFIX as the GNU
# conventions have them, install-strip the GNU name for the same. The
# libraries go to the multiarch folder of their architecture under PREFIX;
# the commands in bin/ are the native build's: the other build installs all
# but them (the component commands, tools/CMakeLists.txt).
# Only what is installed is built first (the target installed,
# package/CMakeLists.txt), not the tests or the bench. Installed by root
# into the system (no DESTDIR), ldconfig then finds the new libraries.
PREFIX ?= /usr/local
install_order := $(filter-out $(NATIVE),$(PRESETS)) $(NATIVE)
install install-strip: configure
	$(foreach p,$(install_order),cmake --build --preset $(p) --target installed &&) true
	$(foreach p,$(install_order),DESTDIR='$(DESTDIR)' cmake --install $(build_dir_$(p)) \
	  --strip --prefix '$(PREFIX)' $(if $(filter-out $(NATIVE),$(p)),--component Unspecified) &&) true
	@if [ -z '$(DESTDIR)' ] && [ "$$(id -u)" -eq 0 ]; then echo ldconfig; ldconfig; fi

fuzz-build: setup build-fuzz/CMakeCache.txt
	cmake --build --preset i386-fuzz

# Every test of each build, one build after the other, and beside them the
# fuzz targets' build and then their tests (each target for a few seconds,
# and clang-tidy on their sources). The
# fuzz side's jobs are counted in the machine's: it takes FUZZ_JOBS of them
# and the tests the rest, so that the two start no more jobs at once than
# there are cores. What the fuzz side prints goes to build/fuzz-test.log,
# shown once the tests are done.
FUZZ_JOBS := $(shell jobs=$(JOBS); echo $$(( jobs > 4 ? jobs / 5 : 1 )))
TEST_JOBS := $(shell jobs=$(JOBS); echo $$(( jobs > $(FUZZ_JOBS) ? jobs - $(FUZZ_JOBS) : 1 )))
test: build build-fuzz/CMakeCache.txt
	@echo "The fuzz targets build and run beside the tests on $(FUZZ_JOBS) of $(JOBS) jobs: build/fuzz-test.log"
	@{ cmake --build --preset i386-fuzz -j $(FUZZ_JOBS) && \
	  ctest --preset i386-fuzz -j $(FUZZ_JOBS); } >build/fuzz-test.log 2>&1 & fuzz=$$!; \
	  status=0; $(foreach p,$(PRESETS),ctest --preset $(p) -j $(TEST_JOBS) || status=1;) \
	  wait $$fuzz || status=1; \
	  echo; echo "== the fuzz targets (build/fuzz-test.log)"; cat build/fuzz-test.log; \
	  exit $$status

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

# The objects the tests run of the module and the INI layer, which both
# forms of each library are made of; not the tests' own copies of the
# layer's inline functions.
coverage_report = --root . --filter installer/ --filter ini/ --exclude-throw-branches \
  build-coverage/installer build-coverage/ini

# The module's cost per entry against the floor of the INI interface; then
# list-entries and the opens with options end to end against the format's
# floor and two INI parsers, and a seek in files of many sections against
# a seek's floor; then section names made to share a hash bucket against
# random ones; then CRLF line ends against LF; all for i386. Then, on an
# amd64 machine, the end-to-end rows again for the native build, the i386
# list-entries among them on the same floor, which the native one must not
# be slower than. All always run; any missing a target fails.
bench: build
	@status=0; build/bench/bench || status=1; echo; \
	  echo "== i386"; build/bench/end_to_end || status=1; echo; \
	  build/bench/hostile_names || status=1; echo; \
	  build/bench/line_ends || status=1; \
	  $(if $(filter-out i386,$(NATIVE)),echo; echo "== $(NATIVE)"; \
	  $(native_dir)/bench/end_to_end --no-slower-than build/tools/list-entries || status=1;) \
	  exit $$status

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
# Only the command and what it links are built, for this machine's
# architecture, and the i386 listing module: a first look needs no tests.
# Each command is shown as it runs, by the path that `make run` built it
# at, so that a user can paste it: it is not on PATH before `make install`.
sample = examples/setup.ini
list_entries = $(native_dir)/tools/list-entries
show_run = echo '$$ $(1)' && $(1)
run: configure
	cmake --build --preset $(NATIVE) --target list-entries
	cmake --build --preset i386 --target direrizi
	@$(call show_run,$(list_entries) --sections $(sample))
	@echo; $(call show_run,$(list_entries) $(sample) Files)
	@echo; $(call show_run,$(list_entries) --size 48 $(sample) Files)
	@echo; $(call show_run,$(list_entries) --raw --size 48 $(sample) Files 2>/dev/null | od -c)

clean:
	rm -rf build build-amd64 build-fuzz build-coverage
