#!/usr/bin/env bash
# Runs the identifier evaluation (build/bench/quorvel_identifier_eval) on a
# corpus of real code nobody here wrote, by language:
#   javascript  react-dom's development build
#   typescript  rxjs sources and zod's type declarations
#   tsx         TanStack Query test files
#   css         Radix's stylesheet
#   rust        syn's sources (Debian's librust-syn-dev)
#   python      argparse, typing and inspect from CPython 3.11's standard library
#   go          net/http's server, go/parser and fmt's printer from Go 1.19
#   java        HashMap, ConcurrentHashMap and String from OpenJDK 17
#   c           the tree-sitter runtime's parser, subtree and query
#               (grammars/node_modules, pinned by its lockfile)
#   cpp         googletest's gtest.cc and gtest-death-test.cc, gmock's
#               gmock-spec-builders.cc
#   ruby        optparse, resolv, set, net/http, ipaddr and csv/parser from
#               Ruby 3.1
#   php         phpseclib's SSH2, X509 and BigInteger
# Installs what is missing first: the npm packages pinned in
# bench/identifier_corpus, Debian's librust-syn-dev, and the Debian packages
# pinned below for Python, Go, Java, C++, Ruby and PHP, which are downloaded
# and unpacked into build/identifier_corpus (not installed).
# Usage: bench/identifier_eval.sh [samples-per-file] [language...]
# With no language given it runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

samples=25
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  samples=$1
  shift
fi
languages=("$@")
((${#languages[@]})) || languages=(javascript typescript tsx css rust python go java c cpp ruby php)

debian_packages=(
  libpython3.11-minimal=3.11.2-6+deb12u9
  golang-1.19-src=1.19.8-2
  openjdk-17-source=17.0.21.1+2-1~deb12u1
  googletest=1.12.1-0.2
  libruby3.1=3.1.7+really3.1.2-0+deb12u1
  php-phpseclib=2.0.42-1+deb12u5
)
cache=build/identifier_corpus

# shellcheck source=bench/debian_package.sh
source bench/debian_package.sh
unpacked() { debian_unpacked "$1" "$cache"; }

# The pinned package=version of a package name.
pin() {
  local pinned
  for pinned in "${debian_packages[@]}"; do
    [[ ${pinned%%=*} == "$1" ]] && echo "$pinned" && return
  done
  return 1
}

wants() {
  local language
  for language in "${languages[@]}"; do [[ $language == "$1" ]] && return 0; done
  return 1
}

corpus=bench/identifier_corpus
modules=$corpus/node_modules
if wants typescript || wants tsx; then
  if [[ ! -d $modules ]]; then
    (cd "$corpus" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
fi
syn=/usr/share/cargo/registry/syn-1.0.107
if wants rust && [[ ! -d $syn ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends librust-syn-dev
fi
[[ -x build/bench/quorvel_identifier_eval ]] || cmake --build build --target quorvel_identifier_eval

files=()
wants javascript && files+=(ui/node_modules/react-dom/cjs/react-dom-client.development.js)
wants typescript && files+=(
  "$modules"/rxjs/src/internal/*.ts
  "$modules"/zod/v4/core/schemas.d.ts "$modules"/zod/v4/core/api.d.ts "$modules"/zod/v4/classic/schemas.d.ts
)
wants tsx && files+=(
  "$modules"/@tanstack/query-core/src/tests/queryClient.test.tsx
  "$modules"/@tanstack/query-core/src/tests/queryObserver.test.tsx
)
wants css && files+=(ui/node_modules/@radix-ui/themes/styles.css)
wants rust && files+=("$syn"/src/expr.rs "$syn"/src/item.rs "$syn"/src/ty.rs "$syn"/src/generics.rs)
if wants python; then
  python=$(unpacked "$(pin libpython3.11-minimal)")/usr/lib/python3.11
  files+=("$python"/argparse.py "$python"/typing.py "$python"/inspect.py)
fi
if wants go; then
  go=$(unpacked "$(pin golang-1.19-src)")/usr/share/go-1.19/src
  files+=("$go"/net/http/server.go "$go"/go/parser/parser.go "$go"/fmt/print.go)
fi
if wants java; then
  jdk=$(unpacked "$(pin openjdk-17-source)")
  java=(java/util/HashMap.java java/util/concurrent/ConcurrentHashMap.java java/lang/String.java)
  for file in "${java[@]}"; do
    [[ -f $jdk/src/$file ]] || unzip -q -o "$jdk"/usr/lib/jvm/openjdk-17/lib/src.zip "java.base/$file" -d "$jdk/src"
    files+=("$jdk/src/java.base/$file")
  done
fi
if wants c; then
  runtime=grammars/node_modules/tree-sitter/vendor/tree-sitter/lib/src
  files+=("$runtime"/parser.c "$runtime"/subtree.c "$runtime"/query.c)
fi
if wants cpp; then
  googletest=$(unpacked "$(pin googletest)")/usr/src/googletest
  files+=("$googletest"/googletest/src/gtest.cc "$googletest"/googletest/src/gtest-death-test.cc
    "$googletest"/googlemock/src/gmock-spec-builders.cc)
fi
if wants ruby; then
  ruby=$(unpacked "$(pin libruby3.1)")/usr/lib/ruby/3.1.0
  files+=("$ruby"/optparse.rb "$ruby"/resolv.rb "$ruby"/set.rb "$ruby"/net/http.rb "$ruby"/ipaddr.rb
    "$ruby"/csv/parser.rb)
fi
if wants php; then
  phpseclib=$(unpacked "$(pin php-phpseclib)")/usr/share/php/phpseclib
  files+=("$phpseclib"/Net/SSH2.php "$phpseclib"/File/X509.php "$phpseclib"/Math/BigInteger.php)
fi
((${#files[@]})) || {
  echo "no corpus for: ${languages[*]}" >&2
  exit 2
}
for pinned in "${debian_packages[@]}"; do
  [[ -d $cache/${pinned/=/_} ]] && echo "corpus: Debian ${pinned/=/ }"
done
exec build/bench/quorvel_identifier_eval "$samples" "${files[@]}"
