# The two set-up commands of the README: `make run` and `make test`.
.PHONY: run test bench deps frontend

deps:
	scripts/install-deps.sh

frontend: deps
	cd frontend && npm run build

run: frontend
	cmake --preset release
	cmake --build --preset release --target lumeno
	scripts/run-app.sh ./build/release/lumeno

test:
	scripts/test.sh

bench: deps
	cmake --preset release
	cmake --build --preset release --target dispatch_bench
	./build/release/dispatch_bench
