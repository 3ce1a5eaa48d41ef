# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROTTAN_WERROR=ON

.PHONY: all deps build run test asan soak fuzz bench clean install uninstall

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

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing recorded as installed"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -r rm -f
	-rmdir $(DESTDIR)$(PREFIX)/lib/grottan/gfxdata $(DESTDIR)$(PREFIX)/lib/grottan 2>/dev/null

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
# Xvfb (about 7 minutes; BENCH_ROUNDS and BENCH_RETRACES shorten it).
bench: build
	cmake --build $(BUILD) --target bench
