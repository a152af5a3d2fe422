# Thin wrapper over CMake: `make run`, `make test`, `make bench`, `make sanitize`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build run test bench sanitize format clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd docs && ../$(BUILD)/tessary tesshelp

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=ON
	cmake --build build-release -j $(JOBS) --target tessary tessary_bench
	build-release/bench/tessary_bench build-release/tessary

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-sanitize build-release
