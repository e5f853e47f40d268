# Ravlin — the two commands that set everything up: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10
# `make fuzz` only: the targets to run (folders of fuzz/corpus), all when empty.
FUZZ_TARGETS ?=

ifeq ($(CI),true)
  CMAKE_FLAGS += -DRAVLIN_WERROR=ON -DRAVLIN_LINE_TABLES=ON
endif

.PHONY: all deps configure build run test test-sanitize build-sanitize bench fuzz package clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# On a desktop: starts Ravlin on $DISPLAY. Without a display: a private virtual display with a
# compositing manager, a screenshot, and directions to look at the session.
run: build
	@if [ -n "$$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then \
	  exec $(BUILD)/bin/ravlin; \
	else \
	  exec scripts/run-virtual.sh $(BUILD)/bin/ravlin $(CURDIR)/ravlin-screenshot.png; \
	fi

test: build
	@scripts/fuzz-smoke.sh $(FUZZ_SECONDS) $(BUILD)-fuzz
	@cd $(BUILD) && { ctest --no-tests=error --output-on-failure -j $(JOBS); status=$$?; \
	  grep -h '^e2e: SKIPPED' Testing/Temporary/LastTest.log || true; exit $$status; }

# The unit, media and end-to-end suites built with AddressSanitizer and UndefinedBehaviorSanitizer
# in their own tree; any sanitizer report fails the run. SUITES chooses among them
# (make test-sanitize SUITES=unit,media). Third-party leaks are listed in sanitizers/lsan.supp.
SUITES ?= unit,media,e2e
SANITIZE = CMAKE_FLAGS="$(CMAKE_FLAGS)" JOBS=$(JOBS) scripts/test-sanitize.sh
test-sanitize: deps
	@$(SANITIZE) $(BUILD)-sanitize $(SUITES)

# The same tree built for those suites, nothing run (CI builds it while make test runs).
build-sanitize: deps
	@$(SANITIZE) --build-only $(BUILD)-sanitize $(SUITES)

# The .deb (ravlin_<version>_amd64.deb in the build folder), packed from the build tree as it is.
package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@scripts/install-deps.sh --bench
	@scripts/run-bench.sh $(BUILD)

# libFuzzer targets, built with clang in a separate tree and run for FUZZ_SECONDS each
# (make test runs them briefly; make fuzz FUZZ_SECONDS=600 for a longer run), then the line and
# branch coverage their grown corpora (kept in $(BUILD)-fuzz/corpus) reach in each parser,
# measured in a third tree. FUZZ_TARGETS="recording_profile kept_drawings" runs only those.
fuzz: deps
	@FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_CORPUS_DIR=$(BUILD)-fuzz/corpus \
	  scripts/fuzz-smoke.sh $(FUZZ_SECONDS) $(BUILD)-fuzz
	@scripts/fuzz-coverage.sh $(BUILD)-fuzz-cov $(BUILD)-fuzz/corpus $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-fuzz-cov $(BUILD)-sanitize
