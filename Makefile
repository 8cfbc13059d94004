# make run   : install what is missing, build a release build, start the program
# make test  : install what is missing, build with sanitizers, run every test
# make bench : install what is missing, build the benchmarks in release mode and run them
# make package : build a release build and pack it as a .deb (build/release/tolvane-services_*.deb)
# make windows-check : install MinGW-w64, compile every Windows source for x86_64 Windows
# make fuzz  : install clang, build the parsers' fuzz targets, run each for FUZZ_SECONDS (600)
# make deps  : install the Debian packages only

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test

FUZZ_SECONDS ?= 600

.PHONY: run test bench fuzz windows-check package deps release test-build

deps:
	bash scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TEST_SEAMS=OFF
	cmake --build $(RELEASE_DIR) --target tolvane -j $(JOBS)

run: release
	./$(RELEASE_DIR)/tolvane

package: release
	cd $(RELEASE_DIR) && cpack -G DEB

test-build: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_WERROR=ON -DTOLVANE_TEST_SEAMS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON
	cmake --build build/bench --target benchmarks -j $(JOBS)
	bash bench/run.sh build/bench

fuzz: deps
	bash scripts/install-deps.sh fuzz
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON \
		-DCMAKE_CXX_COMPILER=clang++-14
	cmake --build build/fuzz --target fuzzers -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

windows-check: deps
	bash scripts/install-deps.sh windows
	bash scripts/windows-check/run.sh build/windows-check $(JOBS)
