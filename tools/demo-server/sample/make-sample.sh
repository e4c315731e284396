#!/bin/sh
# Assembles the sample customer folder in the build tree: the committed text files of the source folder plus
# the binary files, which are generated here rather than committed.
# Usage: make-sample.sh SOURCE_DIR OUTPUT_DIR GENERATOR
set -eu
src=$1
out=$2
gen=$3

mkdir -p "$out/content"
# Text files: copied anew every time, so edits in the source folder show up after the next build.
(cd "$src" && find . -type f ! -name make-sample.sh) | while IFS= read -r f; do
    mkdir -p "$out/$(dirname "$f")"
    cp "$src/$f" "$out/$f"
done

# Pictures and PDF documents, drawn by the generator.
"$gen" "$out/content"

# A short video: three seconds of a test pattern with a tone, H.264 and AAC in MP4.
video="$out/content/product-tour.mp4"
if [ ! -s "$video" ]; then
    if command -v ffmpeg >/dev/null 2>&1; then
        ffmpeg -nostdin -v error -y \
            -f lavfi -i testsrc=duration=3:size=320x240:rate=25 \
            -f lavfi -i sine=frequency=440:duration=3 \
            -c:v libx264 -pix_fmt yuv420p -threads 1 -c:a aac -b:a 64k -shortest -movflags +faststart \
            "$video"
    else
        echo "make-sample.sh: ffmpeg not found, the sample has no video" >&2
    fi
fi
touch "$out/.stamp"
