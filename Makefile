# Tessarka: `make run` builds and starts the program, `make test` builds everything and runs every suite.
# Both install what is missing first (scripts/install-deps).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
CTEST_ARGS ?=
VITEST_ARGS ?=
GEN        := -G Ninja
# The targets below build the pages first. scripts/run-tests builds them once before its suites and
# sets WEB= for suites it runs side by side, so that no two builds of the pages run at once.
WEB        ?= web

.PHONY: all deps web native native-asan test test-native test-asan test-web test-e2e run bench clean \
        install-desktop-entry format format-check lint lint-native typecheck

all: native

deps:
	@scripts/install-deps

web: deps
	@cd web && npm run --silent build

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARKA_WERROR=ON $(CMAKE_ARGS)

# The sanitizer tree builds what ctest runs: no GTK programs (they need a display and run from the
# normal tree), so no second build of the journey pages either.
$(ASAN_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(ASAN_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DTESSARKA_SANITIZE=ON -DTESSARKA_WERROR=ON \
	  -DTESSARKA_WITH_BENCH=OFF -DTESSARKA_WITH_GTK=OFF $(CMAKE_ARGS)

native: $(WEB) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

native-asan: $(WEB) $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-native: native
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_ARGS)

test-asan: native-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -LE no-sanitize $(CTEST_ARGS)

test-web: $(WEB)
	@cd web && npm run --silent test -- $(VITEST_ARGS)

test-e2e: native
	@scripts/run-e2e $(BUILD)

# Every suite, then one closing count over all of them.
test: deps
	@scripts/run-tests

# Applies .clang-format to the C++ sources (scripts/format lists them); format-check changes nothing
# and fails when a file differs.
format:
	@scripts/format

format-check:
	@scripts/format --check

# tsc --noEmit over the page packages and the page benchmarks' entries, each with its own tsconfig.json (scripts/typecheck);
# its incremental state stays in $(BUILD)/typecheck.
typecheck: deps
	@TYPECHECK_STATE=$(BUILD)/typecheck scripts/typecheck

# ESLint (web/eslint.config.js) over the four page packages (scripts/lint-web); fails on any finding.
lint: deps
	@scripts/lint-web

# clang-tidy (.clang-tidy) over the native build's compile_commands.json; not part of `make test`.
lint-native: $(BUILD)/build.ninja
	@scripts/lint-native $(BUILD)

run: native
	@scripts/run $(BUILD)

bench: native
	@scripts/run-bench $(BUILD)

# Makes the built program the user's handler of tessarka:// links (a desktop entry in
# $XDG_DATA_HOME/applications, by default ~/.local/share/applications).
install-desktop-entry:
	@dir="$${XDG_DATA_HOME:-$$HOME/.local/share}/applications"; \
	 mkdir -p "$$dir" && \
	 printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Tessarka' \
	   'Exec="$(abspath $(BUILD))/tessarka" %u' 'Terminal=false' 'Categories=Office;Education;' \
	   'MimeType=x-scheme-handler/tessarka;' >"$$dir/tessarka.desktop" && \
	 { ! command -v update-desktop-database >/dev/null || update-desktop-database "$$dir"; } && \
	 { ! command -v xdg-mime >/dev/null || xdg-mime default tessarka.desktop x-scheme-handler/tessarka; } && \
	 echo "install-desktop-entry: wrote $$dir/tessarka.desktop"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) web/dist
