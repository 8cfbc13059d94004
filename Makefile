# make run   : install what is missing, build a release build, start the program
# make test  : install what is missing, build with sanitizers, run every test
# make bench : install what is missing, build the benchmarks in release mode and run them
# make deps  : install the Debian packages only

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: run test bench deps release test-build

deps:
	bash scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TEST_SEAMS=OFF
	cmake --build $(RELEASE_DIR) --target tolvane -j $(JOBS)

run: release
	./$(RELEASE_DIR)/tolvane

test-build: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_WERROR=ON -DTOLVANE_TEST_SEAMS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON
	cmake --build build/bench --target benchmarks -j $(JOBS)
	bash bench/run.sh build/bench
