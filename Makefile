# Thin wrapper over CMake: `make run`, `make test`, `make bench`, `make sanitize`,
# `make install` (PREFIX, DESTDIR).
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all build run test bench sanitize format format-check tidy clean install screenshot

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd docs && ../$(BUILD)/tessary tesshelp

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The binary, the man page and the guide under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# docs/screenshot.png: the guide's first screen in xterm on a virtual X display (needs
# xterm, xvfb, imagemagick; never run by CI).
screenshot: build
	scripts/screenshot.sh $(BUILD)/tessary docs/screenshot.png

bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=ON
	cmake --build build-release -j $(JOBS) --target tessary tessary_bench
	build-release/bench/tessary_bench build-release/tessary

# Every fuzz target for FUZZ_SECONDS each (clang, libFuzzer, ASan and UBSan), from
# the seeds in fuzz/corpus/<target>/; what they find grows build-fuzz/corpus/<target>/.
# A crash stops the run with its report; its input is in build-fuzz/artifacts/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = document_reader index_builder index_lookup command_tail input_decoder viewer \
  utf8_text
.PHONY: fuzz
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSARY_FUZZ=ON -DTESSARY_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@mkdir -p build-fuzz/artifacts build-fuzz/logs
	@for target in $(FUZZ_TARGETS); do \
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

# The checks of .clang-tidy over the sources, warnings as errors.
tidy: build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/src/'

# Fails when a file differs from what clang-format makes of it.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-sanitize build-release
