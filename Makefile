BUILD ?= build

.PHONY: deps build run test clean

deps:
	bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

run: build
	./$(BUILD)/khairat $(ARGS)

test: build
	bash scripts/test.sh $(BUILD)

clean:
	rm -rf $(BUILD)
