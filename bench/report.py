#!/usr/bin/env python3
"""Turns the JSON of one benchmark run (frame, alloc, bmp, startup, explorer) into the
results table: medians of the repetitions, each figure against the baseline
measured in the same run. Prints the table and, with --readme, replaces the
part of that file between the results markers. Reads only the files it is given."""

import argparse
import datetime
import json
import os
import re
import subprocess
import sys

BEGIN = "<!-- results:begin -->"
END = "<!-- results:end -->"


def load(path):
    with open(path) as f:
        data = json.load(f)
    medians = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        # Google Benchmark appends the run's options to its name.
        name = re.sub(r"/(real_time|manual_time|iterations:\d+)", "", b.get("run_name", b["name"]))
        if b.get("error_occurred"):
            medians[name] = {"error": b.get("error_message", "error")}
            continue
        medians[name] = b
    return data.get("context", {}), medians


def value(medians, name, field):
    entry = medians.get(name)
    if entry is None:
        raise KeyError(f"{name}: not in the results")
    if "error" in entry:
        raise KeyError(f"{name}: {entry['error']}")
    return float(entry[field])


def to_ns(entry_time, unit):
    return entry_time * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


def time_ns(medians, name):
    entry = medians[name]
    if "error" in entry:
        raise KeyError(f"{name}: {entry['error']}")
    return to_ns(float(entry["real_time"]), entry["time_unit"])


def verdict(ok):
    return "yes" if ok else "**no**"


def rows_frame(med):
    a = value(med, "BM_FrameUmbracast", "fps")
    b = value(med, "BM_FrameBaseline", "fps")
    c = value(med, "BM_FrameEmpty", "fps")
    paired = value(med, "BM_FramePairedRatio", "ratio")
    peek = time_ns(med, "BM_PeekMessageEmpty")
    poll = time_ns(med, "BM_SdlPollEventEmpty")
    peek_frame = time_ns(med, "BM_PeekMessageOncePerFrame")
    poll_frame = time_ns(med, "BM_SdlPollEventOncePerFrame")
    swap = time_ns(med, "BM_SwapBuffers")
    sdl_swap = time_ns(med, "BM_SdlGlSwapWindow")
    swap_ratio = value(med, "BM_SwapPairedRatio", "ratio")
    swap_extra = value(med, "BM_SwapPairedRatio", "ours_minus_baseline_ns")
    return [
        ("Frame: loop pass (PeekMessageA + DrawFrame + Swap), FPS", f"{a:.0f}",
         f"{b:.0f} (SDL2 baseline)",
         f"frame time a/b = {1 / paired:.3f} paired ({b / a:.3f} from the FPS medians)", "≤ 1.03",
         verdict(1 / paired <= 1.03)),
        ("Frame: against an empty frame (clear + swap), FPS", f"{a:.0f}",
         f"{c:.0f} (empty)", f"a/c = {a / c:.3f}", "—", "—"),
        ("PeekMessageA, empty queue, back to back, ns/call", f"{peek:.0f}",
         f"{poll:.0f} (SDL_PollEvent)", f"{peek / poll:.2f}", "< 100 ns", verdict(peek < 100)),
        ("PeekMessageA, empty queue, once per frame (≥ 1 ms apart), ns/call", f"{peek_frame:.0f}",
         f"{poll_frame:.0f} (SDL_PollEvent)", f"{peek_frame / poll_frame:.2f}", "—", "—"),
        ("SwapBuffers, ns/call (same window and context)", f"{swap:.0f}",
         f"{sdl_swap:.0f} (SDL_GL_SwapWindow)",
         f"{sdl_swap / swap:.3f}; paired {swap_ratio:.3f}, {swap_extra:+.0f} ns", "—", "—"),
    ]


def rows_frame_single(med):
    paired = value(med, "BM_FramePairedRatio", "ratio")
    return [
        ("Frame a/b with LP_NUM_THREADS=0 (llvmpipe on the calling thread)", "—", "—",
         f"frame time a/b = {1 / paired:.3f} paired", "≤ 1.03", verdict(1 / paired <= 1.03)),
    ]


def rows_alloc(med):
    ours = value(med, "BM_AllocationsUmbracast", "allocs_ours")
    total_a = value(med, "BM_AllocationsUmbracast", "allocs")
    total_b = value(med, "BM_AllocationsBaseline", "allocs")
    base_exe = value(med, "BM_AllocationsBaseline", "allocs_ours")
    return [
        ("Allocations in 1,000 loop passes by our code (call stack)", f"{ours:.0f}",
         f"{base_exe:.0f} (baseline's own code)", "—", "0", verdict(ours == 0)),
        ("Allocations in 1,000 loop passes, all code", f"{total_a:.0f}",
         f"{total_b:.0f} (SDL2 baseline)", f"a − b = {total_a - total_b:+.0f}", "—", "—"),
    ]


SIDES = (64, 256, 1024, 4096, 8192)
COMPARED = (256, 4096)


def optional_ns(med, name):
    """The time of a benchmark that a processor without its instructions skips."""
    entry = med.get(name)
    if entry is None or "error" in entry:
        return None
    return time_ns(med, name)


def size_text(side):
    size = 3 * side * side
    return f"{size / 2**20:.0f} MiB" if size >= 2**20 else f"{size / 2**10:.0f} KiB"


def bmp_targets(exchange):
    """Targets as ratios to the floor: (side, which) -> limit. At 256² the block
    stays in the caches and the exchange is bound by the width of its
    instructions; at 4096² (48 MiB) reading in stages leaves only memory."""
    targets = {(256, "avx2"): 1.5, (4096, "ours"): 1.1}
    targets[(256, "ours")] = 1.3 if exchange == "AVX-512 VBMI" else 1.5
    return targets


def paired_ratio(med, name):
    """Ours over the floor from the paired blocks (the benchmark reports the
    median of floor/ours, whose inverse is the median of ours/floor)."""
    entry = med.get(name)
    if entry is None or "error" in entry:
        return None
    return 1 / float(entry["ratio"])


def ratio_row(label, ours, floor, target, paired=None):
    """A row of ours against the floor; with a paired ratio that one is the
    figure the target is held to, the ratio of the medians beside it."""
    if ours is None:
        return (label, "not measured: this processor lacks it", "—", "—", "—", "—")
    ratio = ours / floor
    text = f"{paired:.2f}× paired ({ratio:.2f}× from the medians)" if paired else f"{ratio:.2f}×"
    held = paired if paired else ratio
    return (label, f"{ours / 1e6:.3f}", f"{floor / 1e6:.3f} (floor)", text,
            f"≤ {target}×" if target else "—", verdict(held <= target) if target else "—")


def rows_bmp(med, exchange):
    rows = []
    targets = bmp_targets(exchange)
    for side in SIDES:
        size = f"{side}×{side} ({size_text(side)})"
        floor = time_ns(med, f"BM_Floor/{side}")
        rows.append(ratio_row(f"LoadBitmapFile {size}, run-time choice ({exchange}), ms",
                              time_ns(med, f"BM_LoadBitmapFile/{side}"), floor, targets.get((side, "ours")),
                              paired_ratio(med, f"BM_LoadPaired/{side}")))
        if exchange != "AVX2":
            rows.append(ratio_row(f"LoadBitmapFile {size}, AVX2 exchange, ms",
                                  optional_ns(med, f"BM_LoadBitmapFileAvx2/{side}"), floor,
                                  targets.get((side, "avx2")), paired_ratio(med, f"BM_LoadPairedAvx2/{side}")))
    for side in COMPARED:
        size = f"{side}×{side}"
        ours = time_ns(med, f"BM_LoadBitmapFile/{side}")
        floor = time_ns(med, f"BM_Floor/{side}")
        bound = time_ns(med, f"BM_FloorInPlacePass/{side}")
        stbi = time_ns(med, f"BM_StbiLoad/{side}")
        sdl = time_ns(med, f"BM_SdlLoadBmpRgb24/{side}")
        rows += [
            ratio_row(f"LoadBitmapFile {size}, SSSE3 exchange, ms", optional_ns(med, f"BM_LoadBitmapFileSsse3/{side}"),
                      floor, None),
            ratio_row(f"LoadBitmapFile {size}, portable exchange, ms",
                      time_ns(med, f"BM_LoadBitmapFilePortable/{side}"), floor, None),
            (f"Floor {size} plus one plain in-place pass (every byte inverted, 16-byte operations), ms",
             f"{bound / 1e6:.3f}", f"{floor / 1e6:.3f} (floor)", f"{bound / floor:.2f}×", "—", "—"),
            (f"LoadBitmapFile {size} against stbi_load, ms", f"{ours / 1e6:.3f}", f"{stbi / 1e6:.3f} (stbi_load)",
             f"{stbi / ours:.2f}× faster", "≥ 3×", verdict(stbi / ours >= 3)),
            (f"LoadBitmapFile {size} against SDL_LoadBMP + RGB24, ms", f"{ours / 1e6:.3f}",
             f"{sdl / 1e6:.3f} (SDL)", f"{sdl / ours:.2f}× faster", "≥ 1.8×", verdict(sdl / ours >= 1.8)),
        ]
    return rows


def rows_bmp_hugepages(med, exchange):
    floor = time_ns(med, "BM_Floor/4096")
    rows = [ratio_row(f"LoadBitmapFile 4096×4096 (48 MiB), huge pages, run-time choice ({exchange}), ms",
                      time_ns(med, "BM_LoadBitmapFile/4096"), floor, 1.15, paired_ratio(med, "BM_LoadPaired/4096"))]
    if exchange != "AVX2":
        rows.append(ratio_row("LoadBitmapFile 4096×4096 (48 MiB), huge pages, AVX2 exchange, ms",
                              optional_ns(med, "BM_LoadBitmapFileAvx2/4096"), floor, None,
                              paired_ratio(med, "BM_LoadPairedAvx2/4096")))
    return rows


def rows_startup(med):
    ours = value(med, "BM_StartupPaired", "umbracast_ms")
    base = value(med, "BM_StartupPaired", "baseline_ms")
    ratio = value(med, "BM_StartupPaired", "ratio")
    return [
        ("Start-up to first presented frame, ms", f"{ours:.1f}", f"{base:.1f} (SDL2 program)",
         f"{ratio:.3f} paired", "≤ 1.1", verdict(ratio <= 1.1)),
    ]


def rows_explorer(med):
    demo = value(med, "BM_Frame/Demo", "fps")
    explorer = value(med, "BM_Frame/Explorer", "fps")
    ratio = value(med, "BM_ExplorerPairedRatio", "ratio")
    # Within 1.05x of the demo's frame time: a demo/explorer ratio of 1/1.05 or more.
    return [
        ("Explorer at its default view: loop pass (PeekMessageA + view + Swap), FPS", f"{explorer:.0f}",
         f"{demo:.0f} (the demo's loop pass, same window)",
         f"{ratio:.3f} paired ({explorer / demo:.3f} from the medians)",
         "≥ 0.952 (1/1.05)", verdict(ratio >= 1 / 1.05)),
    ]


def rows_input(med):
    rows = []
    for label, ours, bare, sdl_call in (
            ("polling: PeekMessageA / SDL_PollEvent", "BM_KeyToWmKeyDownPeek", "BM_KeyToSdlKeyDownPoll",
             "SDL_PollEvent"),
            ("waiting: GetMessageA / SDL_WaitEvent", "BM_KeyToWmKeyDownGetMessage", "BM_KeyToSdlKeyDownWait",
             "SDL_WaitEvent")):
        a = time_ns(med, ours) / 1e3
        b = time_ns(med, bare) / 1e3
        rows.append((f"Key injected (XTest) to WM_KEYDOWN in the window procedure, {label}, µs", f"{a:.0f}",
                     f"{b:.0f} (SDL_KEYDOWN from {sdl_call})", f"a − b = {a - b:+.0f} µs", "—", "—"))
    return rows


def machine(context):
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    commit = "?"
    try:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                                check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    return cpu, os.cpu_count(), commit


def instruction_sets():
    """Which of the reader's exchanges the processor of this run has."""
    flags = set()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
                    break
    except OSError:
        pass
    have = [name for flag, name in (("avx512vbmi", "AVX-512 VBMI"), ("avx2", "AVX2"), ("ssse3", "SSSE3"))
            if flag in flags]
    return "has " + ", ".join(have) if have else "none of AVX-512 VBMI, AVX2, SSSE3"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--results", required=True, help="folder with the JSON files that scripts/bench.sh writes")
    parser.add_argument("--repetitions", default="?")
    parser.add_argument("--readme")
    args = parser.parse_args()

    rows, problems, scenes = [], [], ""
    sections = (("frame", rows_frame), ("frame_single_thread", rows_frame_single), ("alloc", rows_alloc),
                ("bmp", rows_bmp), ("bmp_hugepages", rows_bmp_hugepages), ("startup", rows_startup),
                ("explorer", rows_explorer), ("input", rows_input))
    exchange = ""
    for name, make in sections:
        path = os.path.join(args.results, name + ".json")
        try:
            context, med = load(path)
            exchange = exchange or context.get("exchange", "")
            rows += make(med, exchange or "?") if name.startswith("bmp") else make(med)
            scenes = scenes or context.get("scenes", "")
        except (OSError, KeyError, ValueError) as error:
            problems.append(f"{name}: {error}")

    cpu, cores, commit = machine({})
    isa = instruction_sets()
    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    lines = [
        f"Last run: {now}, commit {commit}, {cores} cores ({cpu}; {isa}), medians of {args.repetitions} repetitions.",
        "",
    ]
    if scenes:
        lines += [f"Contexts: {scenes}.", ""]
    lines += ["| Figure | Ours | Baseline | Ratio | Target | Met |", "|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    for problem in problems:
        lines.append("")
        lines.append(f"Not measured: {problem}")
    table = "\n".join(lines)
    print(table)

    if args.readme:
        with open(args.readme) as f:
            text = f.read()
        block = f"{BEGIN}\n{table}\n{END}"
        if BEGIN in text and END in text:
            text = re.sub(re.escape(BEGIN) + ".*?" + re.escape(END), lambda _: block, text, flags=re.S)
        else:
            text = text.rstrip("\n") + "\n\n" + block + "\n"
        with open(args.readme, "w") as f:
            f.write(text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
