# Thin wrapper over CMake: `make run`, `make test`, `make bench`, `make sanitize`,
# `make install` (PREFIX, DESTDIR). CMAKE_FLAGS go to every configure.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all configure test-configure build run test bench sanitize format format-check tidy clean install \
  screenshot deb

all: build

# configure DIR, FLAGS: configures DIR unless it holds a build system. A directory
# without one (never configured, or a configure that failed) starts from a fresh
# cache, so that nothing a failed attempt cached (a compiler that was not there)
# stops the next one.
configure_unless_built = \
	if [ ! -f $(1)/Makefile ] && [ ! -f $(1)/build.ninja ]; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles && \
	  cmake -S . -B $(1) $(2) $(CMAKE_FLAGS); \
	fi

# tests_ready DIR, FLAGS: what the tests need, looked for again while anything is
# missing (a package installed since the last configure is found); stops with one
# line per missing package, before anything is built.
tests_ready = \
	$(call configure_unless_built,$(1),$(2)) && \
	if [ ! -f $(1)/missing-for-tests.txt ] || [ -s $(1)/missing-for-tests.txt ]; then \
	  cmake -S . -B $(1) $(2) -DTESSARY_TESTS=ON $(CMAKE_FLAGS) >$(1)/configure.log 2>&1 || \
	    { cat $(1)/configure.log; exit 1; }; \
	fi && \
	if [ -s $(1)/missing-for-tests.txt ]; then cat $(1)/missing-for-tests.txt; exit 1; fi

configure:
	@$(call configure_unless_built,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The viewer alone: no test is built, and GoogleTest and libvterm are not needed.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tessary
	cd docs && $(abspath $(BUILD))/tessary tesshelp

# Configured for the tests, or one line naming each package they still need.
test-configure:
	@$(call tests_ready,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)

test: test-configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The binary, the man page and the guide under $(DESTDIR)$(PREFIX).
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target tessary
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# BUILD/tessary_VERSION_ARCH.deb from `make install` into BUILD/deb-root, then
# lintian on it; stops first with one line when dpkg-dev or lintian is missing.
DPKG_SHLIBDEPS ?= dpkg-shlibdeps
LINTIAN ?= lintian
deb:
	@missing=; \
	command -v $(DPKG_SHLIBDEPS) >/dev/null || missing="dpkg-dev"; \
	command -v $(LINTIAN) >/dev/null || missing="$${missing:+$$missing }lintian"; \
	if [ -n "$$missing" ]; then echo "make deb needs $$missing: install $$missing"; exit 1; fi
	rm -rf $(BUILD)/deb-root
	$(MAKE) --no-print-directory install DESTDIR="$(abspath $(BUILD))/deb-root" PREFIX=/usr
	DPKG_SHLIBDEPS="$(DPKG_SHLIBDEPS)" LINTIAN="$(LINTIAN)" scripts/build_deb.sh $(BUILD)/deb-root $(BUILD)

# Tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(call tests_ready,build-sanitize,-DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# docs/screenshot.png: the guide's first screen in xterm on a virtual X display (needs
# xterm, xvfb, imagemagick; never run by CI).
screenshot: build
	scripts/screenshot.sh $(BUILD)/tessary docs/screenshot.png

# The benchmark drives the viewer through the end-to-end harness: it needs what
# the tests need.
bench:
	@$(call tests_ready,build-release,-DCMAKE_BUILD_TYPE=Release)
	cmake --build build-release -j $(JOBS) --target tessary tessary_bench
	build-release/bench/tessary_bench build-release/tessary

# Every fuzz target for FUZZ_SECONDS each (clang, libFuzzer, ASan and UBSan), from
# the seeds in fuzz/corpus/<target>/; what they find grows build-fuzz/corpus/<target>/.
# A crash stops the run with its report; its input is in build-fuzz/artifacts/. A target
# whose library is missing (fuzz_terminal_output needs libvterm) is said to be not built.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = document_reader index_builder index_lookup command_tail input_decoder viewer \
  utf8_text page_search terminal_output
.PHONY: fuzz
fuzz:
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: install clang"; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSARY_FUZZ=ON -DTESSARY_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@mkdir -p build-fuzz/artifacts build-fuzz/logs
	@for target in $(FUZZ_TARGETS); do \
	  if [ ! -x build-fuzz/fuzz/fuzz_$$target ]; then echo "fuzz_$$target: not built"; continue; fi; \
	  mkdir -p build-fuzz/corpus/$$target; \
	  log=build-fuzz/logs/$$target.log; \
	  if build-fuzz/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$$target- \
	      build-fuzz/corpus/$$target fuzz/corpus/fuzz_$$target >$$log 2>&1; then \
	    echo "fuzz_$$target: $$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' $$log)"; \
	  else \
	    tail -n 60 $$log; echo "fuzz_$$target FAILED (log: $$log)"; exit 1; \
	  fi; \
	done

# The checks of .clang-tidy over the sources, warnings as errors; first, that the
# folders of src/ include one way (no loop, and no screen below the document layer).
tidy: configure
	python3 scripts/check_includes.py src --rules scripts/include_rules.txt
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/src/'

# Fails when a file differs from what clang-format makes of it.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-sanitize build-release
