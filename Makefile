BUILD ?= build

.PHONY: deps build run test bench package clean

deps:
	bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

run: build
	./$(BUILD)/khairat $(ARGS)

test: build
	bash scripts/test.sh $(BUILD)

# BENCH_ARGS="--households 5000 --rounds 3" for a shorter run.
bench: build
	bash scripts/bench.sh $(BUILD) $(BENCH_ARGS)

# The Debian package khairat_<version>_amd64.deb, into this folder.
package: build
	rm -rf $(BUILD)/package
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	cp $(BUILD)/package/khairat_*.deb .

clean:
	rm -rf $(BUILD)
