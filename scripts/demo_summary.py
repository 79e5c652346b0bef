"""The short summary of scripts/demo.sh: what the demo's run left in its output folder.

Usage: demo_summary.py OUT DEFAULT_INPUTS SOURCES_AFTER VIRTUAL_MIC
  OUT             the demo's output folder (transcript.jsonl, speech.wav, x-events.log)
  DEFAULT_INPUTS  the sound server's default input each time it changed, one per line
  SOURCES_AFTER   `pactl list short sources` after the application ended
  VIRTUAL_MIC     the virtual microphone's source name
"""

import array
import json
import math
import re
import sys
import wave
from pathlib import Path

# The remote's fifteen buttons, by the codes the transcript's rows carry.
BUTTON_COUNT = 15


def transcript_facts(path):
    codes, key_downs = set(), 0
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip():
            continue
        entry = json.loads(line)
        row = entry.get("row")
        if row and row.get("code", "").startswith("0x"):
            codes.add(row["code"])
        post = entry.get("post")
        if post and post.get("type") == "keyDown":
            key_downs += 1
    return codes, key_downs


def x_key_presses(path):
    # xinput test-xi2 prints "EVENT type 13 (RawKeyPress)" for every key press the server handled.
    text = path.read_text(encoding="utf-8", errors="replace")
    return len(re.findall(r"\(RawKeyPress\)", text))


def speech_seconds(path):
    # 20 ms windows louder than -40 dBFS count as speech; the rest of the recording is the
    # silence the virtual microphone carries between utterances.
    with wave.open(str(path), "rb") as recording:
        rate = recording.getframerate()
        width = recording.getsampwidth()
        channels = recording.getnchannels()
        frames = recording.readframes(recording.getnframes())
    if width != 2:
        return 0.0, 0.0
    samples = array.array("h", frames)
    if sys.byteorder != "little":
        samples.byteswap()
    if channels > 1:
        samples = samples[::channels]
    window = max(1, rate // 50)
    loud = 0
    for start in range(0, len(samples) - window + 1, window):
        part = samples[start : start + window]
        rms = math.sqrt(sum(s * s for s in part) / window) / 32768.0
        if rms > 0.01:
            loud += 1
    return loud * window / rate, len(samples) / rate


def main():
    out, inputs_file, sources_file, virtual_mic = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
    codes, key_downs = transcript_facts(out / "transcript.jsonl")
    presses = x_key_presses(out / "x-events.log")
    spoken, recorded = speech_seconds(out / "speech.wav")
    inputs = [line for line in inputs_file.read_text().splitlines() if line]
    removed = virtual_mic not in sources_file.read_text()

    print(f"buttons seen:            {len(codes)} of {BUTTON_COUNT}")
    print(f"keys in the X server:    {presses} key presses (the transcript's {key_downs} key-downs with their modifiers)")
    print(f"speech recorded:         {spoken:.1f} s of speech in {recorded:.1f} s from the virtual microphone")
    print(f"default input:           {' -> '.join(inputs) if inputs else 'unknown'}")
    print(f"virtual microphone:      {'removed at the end' if removed else 'STILL PRESENT at the end'}")
    print(f"files:                   {out}/")
    for item in sorted(out.iterdir()):
        print(f"  {item.name}")


if __name__ == "__main__":
    main()
