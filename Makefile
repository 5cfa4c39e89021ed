# Two commands for people: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := build-essential cmake pkg-config git ca-certificates \
  libsqlite3-dev sqlite3 libssl-dev rapidjson-dev libsimdjson-dev libbrotli-dev \
  libgtk-3-dev libwebkit2gtk-4.1-dev libgtest-dev libgmock-dev \
  xvfb xauth xdotool xdg-utils imagemagick poppler-utils chromium chromium-headless-shell fonts-liberation2 nodejs npm

# Fuzzing needs clang and its libFuzzer runtime; only `make fuzz` installs them.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
FUZZ_TARGETS := validate_workspace parse_snapshot dispatch_command save_query_args

.PHONY: run test deps apt-deps npm-deps interface host unit-tests host-tests browser-tests clean fuzz

run: deps interface $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vestrand
	./$(BUILD)/vestrand

test: deps interface host
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	npm run cycles
	npm run lint
	npx vitest run
	npx vitest run -c vitest.e2e.config.ts

deps: apt-deps npm-deps

apt-deps:
	@# One query for every package: a start on an unchanged machine waits for no package check.
	@missing=$$(dpkg-query -W -f='$${db:Status-Status} $${Package}\n' $(APT_PACKAGES) 2>&1 | awk '$$1 != "installed" { print $$NF }'); \
	if [ -n "$$missing" ]; then \
	  if ! command -v node >/dev/null; then :; else missing=$$(echo $$missing | tr ' ' '\n' | grep -vx 'nodejs\|npm' | tr '\n' ' '); fi; \
	fi; \
	if [ -n "$$(echo $$missing | tr -d ' ')" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
	@node -e 'const [a,b]=process.versions.node.split(".").map(Number); if (a<20||(a===20&&b<19)) { console.error("Node.js 20.19 or newer is needed, found "+process.versions.node); process.exit(1) }'

npm-deps: node_modules/.package-lock.json

node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

# The interface is rebuilt only when something it is built from changed, so a second `make run` starts
# at once. The type check also covers the tests and benchmarks, which the bundle leaves out.
INTERFACE_INPUTS := $(shell find interface -type f ! -name '*.test.ts' ! -name '*.test.tsx' ! -name '*.md') \
  package.json package-lock.json vite.config.ts tsconfig.json
TYPED_INPUTS := $(shell find interface tests/e2e tests/harness bench -type f \( -name '*.ts' -o -name '*.tsx' \)) \
  $(wildcard *.config.ts) tsconfig.json package-lock.json

interface: $(BUILD)/typecheck.stamp dist/index.html

$(BUILD)/typecheck.stamp: $(TYPED_INPUTS) node_modules/.package-lock.json
	npm run typecheck
	@mkdir -p $(@D) && touch $@

dist/index.html: $(INTERFACE_INPUTS) node_modules/.package-lock.json
	npx vite build

# CMake re-runs its own configuration when a CMakeLists.txt changes; only a missing build folder needs it here.
host: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Fuzzes each target for FUZZ_SECONDS, starting from its seed corpus in tests/fuzz/corpus; new inputs
# and crashes stay in $(FUZZ_BUILD). `make test` replays the seed corpus through every target.
fuzz: APT_PACKAGES += clang libclang-rt-dev
fuzz: apt-deps
	CC=clang CXX=clang++ cmake -S tests/fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/crashes/$$t; \
	  echo "Fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ_BUILD)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -dict=tests/fuzz/json.dict -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t/ $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) dist
