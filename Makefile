# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROTTAN_WERROR=ON

.PHONY: all deps build run test asan soak fuzz bench clean install uninstall deb

PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/grottan

# The whole suite, then the unit and replay tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) -L unit

asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DGROTTAN_WERROR=ON \
	      -DGROTTAN_SANITIZE=ON -DGROTTAN_ALLEGRO=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan

# PREFIX and DESTDIR are honoured, as usual.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what `make install` puts under this PREFIX and DESTDIR, and the
# game's own directories.
uninstall: build
	@scripts/uninstall.sh $(BUILD) $(PREFIX) $(DESTDIR)

# The Debian package (debian/), checked by lintian and then run from its
# unpacked tree (tests/package/check_package.sh); the package and its build
# records end up in $(BUILD)/deb. DEB_BUILD_OPTIONS=nocheck leaves the
# tests out.
DEB_BUILD_OPTIONS ?= parallel=$(JOBS)
deb: deps
	DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc -b -tc
	mkdir -p $(BUILD)/deb
	v=$$(dpkg-parsechangelog -S Version) && a=$$(dpkg-architecture -qDEB_HOST_ARCH) && \
	  mv ../grottan_$${v}_$$a.deb ../grottan_$${v}_$$a.buildinfo ../grottan_$${v}_$$a.changes $(BUILD)/deb/ && \
	  (mv ../grottan-dbgsym_$${v}_$$a.deb $(BUILD)/deb/ 2>/dev/null || true) && \
	  lintian --fail-on error,warning $(BUILD)/deb/grottan_$${v}_$$a.deb && \
	  tests/package/check_package.sh $(BUILD)/deb/grottan_$${v}_$$a.deb

# Long runs under the sanitizers: a million retraces of the demo and a
# million frames of random play through every cavern.
soak: asan
	d=$$(mktemp -d) && cp -r $(BUILD)-asan/gfxdata $(BUILD)-asan/set0.lev $$d/ && \
	  $(BUILD)-asan/grottan-soak demo $$d 1000000 && \
	  $(BUILD)-asan/grottan-soak play $$d 1000000 11

# Longer fuzzing than the suite's minute: FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 600
fuzz: build
	tests/fuzz/run_fuzz.sh $(CURDIR) $(CURDIR)/$(BUILD) $(FUZZ_SECONDS)

# Headless frame costs, then the game against a reference program under
# Xvfb (about 12 minutes: five rounds; BENCH_ROUNDS and BENCH_RETRACES shorten it).
bench: build
	cmake --build $(BUILD) --target bench
