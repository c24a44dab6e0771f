#!/usr/bin/env bash
# Runs the identifier evaluation (build/bench/quorvel_identifier_eval) on a
# corpus of real code nobody here wrote: react-dom's development build, rxjs
# sources, zod's type declarations, TanStack Query test files, Radix's
# stylesheet and syn's Rust sources. Installs what is missing first: the npm
# packages pinned in bench/identifier_corpus and Debian's librust-syn-dev.
# Usage: bench/identifier_eval.sh [samples-per-file]
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=bench/identifier_corpus
if [[ ! -d $corpus/node_modules ]]; then
  (cd "$corpus" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
syn=/usr/share/cargo/registry/syn-1.0.107
if [[ ! -d $syn ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends librust-syn-dev
fi
[[ -x build/bench/quorvel_identifier_eval ]] || cmake --build build --target quorvel_identifier_eval

modules=$corpus/node_modules
files=(
  ui/node_modules/react-dom/cjs/react-dom-client.development.js
  "$modules"/rxjs/src/internal/*.ts
  "$modules"/zod/v4/core/schemas.d.ts "$modules"/zod/v4/core/api.d.ts "$modules"/zod/v4/classic/schemas.d.ts
  "$modules"/@tanstack/query-core/src/tests/queryClient.test.tsx
  "$modules"/@tanstack/query-core/src/tests/queryObserver.test.tsx
  ui/node_modules/@radix-ui/themes/styles.css
  "$syn"/src/expr.rs "$syn"/src/item.rs "$syn"/src/ty.rs "$syn"/src/generics.rs
)
exec build/bench/quorvel_identifier_eval "${1:-25}" "${files[@]}"
