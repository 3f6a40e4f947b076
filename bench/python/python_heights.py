#!/usr/bin/env python3
"""project.heights(1024, 1024) against texmill-render writing the same
float TIFF, one after the other, several times: the medians and their
ratio (the module's time over the program's)."""
import argparse
import statistics
import subprocess
import tempfile
import time

import numpy as np

import texmill


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--render", required=True, help="texmill-render")
    parser.add_argument("--project", required=True)
    parser.add_argument("--size", type=int, default=1024)
    parser.add_argument("--repetitions", type=int, default=7)
    # Google Benchmark's options, given to every benchmark program, mean
    # nothing here.
    args, _ = parser.parse_known_args()
    project = texmill.Project.load(args.project)
    size = args.size
    module_times = []
    program_times = []
    with tempfile.TemporaryDirectory() as folder:
        tiff = f"{folder}/heights.tif"
        command = [args.render, "--quiet", "--mode", "height", "--size", f"{size}x{size}", args.project, tiff]
        # Once each first, so that neither pays for a cold cache.
        subprocess.run(command, check=True)
        heights = project.heights(size, size, surface=None)
        for _ in range(args.repetitions):
            start = time.perf_counter()
            subprocess.run(command, check=True)
            program_times.append(time.perf_counter() - start)
            start = time.perf_counter()
            heights = project.heights(size, size, surface=None)
            module_times.append(time.perf_counter() - start)
        assert heights.shape[0] == size and heights.dtype == np.float32
    module = statistics.median(module_times)
    program = statistics.median(program_times)
    print(f"BM_PythonHeights/{size}x{size}: module {module * 1000:.1f} ms, texmill-render {program * 1000:.1f} ms "
          f"(medians of {args.repetitions}), ratio {module / program:.3f}")


if __name__ == "__main__":
    main()
