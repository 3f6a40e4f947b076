# The interpreter's lock is released while a map is made, and Ctrl+C
# (KeyboardInterrupt) cancels a render, leaving no array behind.
import _thread
import os
import signal
import threading
import time

import numpy as np
import pytest

import texmill


def interrupt_by_call():
    _thread.interrupt_main()


def interrupt_by_signal():
    os.kill(os.getpid(), signal.SIGINT)


@pytest.fixture
def ctrl_c_raises():
    """Ctrl+C raises KeyboardInterrupt, as in an interpreter started from a
    terminal, even where the test runner was started with SIGINT ignored."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.mark.parametrize("interrupt", [interrupt_by_call, interrupt_by_signal], ids=["interrupt_main", "SIGINT"])
@pytest.mark.parametrize("kind", ["heights", "texture"])
def test_keyboard_interrupt_from_another_thread_cancels_the_render(every_module, ctrl_c_raises, interrupt, kind):
    project = texmill.Project.load(every_module)
    # Far longer than the test may take: only a cancel ends it in time.
    render = getattr(project, kind)
    timer = threading.Timer(0.5, interrupt)
    result = None
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        result = render(3000, 3000)
    elapsed = time.monotonic() - start
    timer.join()
    assert result is None
    assert elapsed < 15.0, f"the render went on for {elapsed:.1f} s after the interrupt"
    # The project renders as before.
    assert np.array_equal(project.heights(20, 10), texmill.Project.load(every_module).heights(20, 10))


def test_another_python_thread_runs_while_a_map_is_made(every_module):
    project = texmill.Project.load(every_module)
    ticks = 0
    rendering = threading.Event()
    done = threading.Event()

    def count():
        nonlocal ticks
        rendering.wait()
        while not done.is_set():
            ticks += 1
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    rendering.set()
    start = time.monotonic()
    heights = project.heights(400, 400)
    elapsed = time.monotonic() - start
    done.set()
    counter.join()
    assert heights.shape == (400, 400)
    assert elapsed > 0.1, "the render is too short to tell"
    # With the lock held the counter would not tick at all while the map
    # is made.
    assert ticks >= 20, f"{ticks} ticks in {elapsed:.2f} s"


def test_renders_in_several_threads_at_once_equal_one_by_one(every_module):
    project = texmill.Project.load(every_module)
    expected = [project.heights(40 + k, 30, threads=1) for k in range(4)]
    results = [None] * 4

    def render(k):
        results[k] = project.heights(40 + k, 30, threads=1)

    threads = [threading.Thread(target=render, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(4):
        assert np.array_equal(results[k], expected[k])
