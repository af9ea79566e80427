BUILD ?= build

.PHONY: deps build run test bench clean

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

clean:
	rm -rf $(BUILD)
