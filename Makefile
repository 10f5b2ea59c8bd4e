# make run   - build and start the program in its working folder (run/)
# make test  - build and run every test, also under AddressSanitizer + UBSan
# make bench - build and run the benchmarks (bench-serve: tarvel-serve under wrk)
# make install PREFIX=/usr/local
# make package - build the Debian package tarvel2_<version>_<arch>.deb in $(BUILD)/

BUILD      ?= build
ASAN_BUILD ?= build-asan
RUN_DIR    ?= $(CURDIR)/run
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
# WERROR=ON turns every compiler warning into an error (CI builds so).
WERROR     ?= OFF
CMAKE_OPTIONS = -DTARVEL_WERROR=$(WERROR)

# Debian packages, each list checked by the targets that need it with
# dpkg-query (nothing is installed when nothing is missing): PACKAGES to build
# and run the program and its tools (make, make run, make install), the others
# only for their own targets.
PACKAGES         = cmake g++ make pkg-config libncurses-dev libpng-dev libgif-dev \
                   libsixel-dev zlib1g-dev libsleef-dev libsdl2-dev \
                   libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
GTEST_PACKAGES   = libgtest-dev libgmock-dev googletest
PACKAGES_test    = $(GTEST_PACKAGES) tmux ncurses-term xvfb xterm xfonts-base xdotool \
                   imagemagick gdal-bin dpkg-dev file lintian python3 \
                   libjs-leaflet chromium nodejs
PACKAGES_bench   = libbenchmark-dev wrk
PACKAGES_package = dpkg-dev file
PACKAGES_tidy    = clang-tidy
PACKAGES_fuzz    = $(GTEST_PACKAGES) clang libclang-rt-dev
PACKAGES_icon    = imagemagick

.PHONY: all deps node-deps configure build run test test-fast test-asan bench bench-serve \
        install package clean fuzz icon tidy

all: build

# $(call check-packages,WHAT,PACKAGES): as root the missing ones are installed,
# otherwise the apt-get line is printed and make stops.
define check-packages
@if ! command -v dpkg-query >/dev/null 2>&1; then \
  echo "dpkg-query not found: not checking the Debian packages"; exit 0; fi; \
missing=""; for p in $(2); do \
  dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null | grep -q ' installed$$' || \
    missing="$$missing $$p"; done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "Installing for $(1):$$missing"; \
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
  else \
    echo "Missing Debian packages for $(1). Run:"; \
    echo "  sudo apt-get install -y$$missing"; exit 1; \
  fi; \
fi
endef

deps:
	$(call check-packages,building and running,$(PACKAGES))
# deps-test, deps-bench, ...: the packages of that target (not phony, so that
# the pattern applies).
deps-%: deps
	$(call check-packages,make $*,$(PACKAGES_$*))

# Configured on every build (a fraction of a second once the cache exists), so
# that WERROR given on the command line always reaches the build.
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The working folder is seeded once from install/; later builds never
# overwrite the user's settings, maps and movies there.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target tarvel
	@mkdir -p "$(RUN_DIR)"
	@for f in install/*; do \
	  b=$$(basename "$$f"); [ -e "$(RUN_DIR)/$$b" ] || cp "$$f" "$(RUN_DIR)/$$b"; done
	cd "$(RUN_DIR)" && exec "$(CURDIR)/$(BUILD)/app/tarvel"

# The browser tests' playwright-core, as tests/package-lock.json has it;
# installed again only when the lock file is newer than what is there.
node-deps: deps-test
	@if [ ! -f tests/node_modules/.package-lock.json ] || \
	   [ tests/package-lock.json -nt tests/node_modules/.package-lock.json ]; then \
	  cd tests && npm ci --no-audit --no-fund --loglevel=error; fi

test-fast: deps-test build node-deps
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j$(JOBS)

test-asan: deps-test node-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON $(CMAKE_OPTIONS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j$(JOBS)

test: test-fast test-asan

bench: deps-bench build bench-serve
	$(BUILD)/bench/tarvel_bench

# tarvel-serve's /api/frame under wrk, 64 connections for 10 seconds on 127.0.0.1.
bench-serve: deps-bench build
	sh bench/serve_load.sh $(BUILD) 10

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cd $(BUILD) && cpack -G DEB

# make icon - the package's icon, packaging/tarvel2.png: a June map at 1800 in
# the cyan and magenta palette, shrunk to 64 x 64 with its four colours kept.
icon: deps-icon build
	@tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && \
	$(BUILD)/tools/tarvel-predict map --settings install/TARVELII.DAT --pictures install \
	  --date 06/21 --time 1800 --mode 1 -o "$$tmp/ICON.MAP" && \
	$(BUILD)/tools/tarvel-export png "$$tmp/ICON.MAP" --settings install/TARVELII.DAT \
	  --palette 1 --pixel-double -o "$$tmp/icon.png" && \
	convert "$$tmp/icon.png" -filter point -resize 64x64! -strip \
	  -define png:exclude-chunks=date,time packaging/tarvel2.png

# make tidy - clang-tidy with the checks in .clang-tidy over the project's own
# sources, from the normal build's compile_commands.json (the fuzz targets from
# the fuzz build's, once make fuzz has made it); fails on a finding.
TIDY_FOLDERS = app bench console files forms frontends model render screens settings solar tests tools
tidy: deps-tidy configure
	run-clang-tidy -p $(BUILD) -j$(JOBS) -quiet \
	  '^$(CURDIR)/($(shell echo $(TIDY_FOLDERS) | tr ' ' '|'))/'
	@if [ -f $(FUZZ_BUILD)/compile_commands.json ]; then \
	  run-clang-tidy -p $(FUZZ_BUILD) -j$(JOBS) -quiet '^$(CURDIR)/tests/fuzz/'; \
	else echo "tidy: no $(FUZZ_BUILD) yet (make fuzz), the fuzz targets not checked"; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# make fuzz - build the libFuzzer targets with clang (ASan + UBSan) and run each
# for FUZZ_SECONDS from the seed corpora in tests/fuzz/corpus (new inputs go to
# the build folder, the tree is left as it is).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_TARGETS  = $(basename $(notdir $(wildcard tests/fuzz/fuzz_*.cpp)))

fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON $(CMAKE_OPTIONS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  if ! $(FUZZ_BUILD)/tests/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	       -artifact_prefix=$(FUZZ_BUILD)/$$t- $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t \
	       > $(FUZZ_BUILD)/$$t.log 2>&1; then \
	    tail -n 60 $(FUZZ_BUILD)/$$t.log; echo "$$t failed; see $(FUZZ_BUILD)/$$t.log"; exit 1; \
	  fi; \
	  grep -E "^stat::number_of_executed_units|^Done [0-9]+ runs" $(FUZZ_BUILD)/$$t.log; \
	done
