# Two commands for people: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := build-essential cmake pkg-config git ca-certificates \
  libsqlite3-dev sqlite3 libssl-dev rapidjson-dev libbrotli-dev \
  libgtk-3-dev libwebkit2gtk-4.1-dev libgtest-dev libgmock-dev \
  xvfb xauth xdotool xdg-utils imagemagick chromium fonts-liberation2 nodejs npm

.PHONY: run test deps apt-deps npm-deps interface host unit-tests host-tests browser-tests clean

run: deps interface host
	./$(BUILD)/vestrand

test: deps interface host
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	npm run cycles
	npx vitest run
	npx vitest run -c vitest.e2e.config.ts

deps: apt-deps npm-deps

apt-deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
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

interface:
	npm run build

host:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) dist
