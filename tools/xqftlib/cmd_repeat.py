"""`repeat-frames`: a long trace made of a real one: its calls, then the calls of its frames from
--from on, again and again. The loader's memory a call is measured on it (bench_load_memory
--trace): a short recording's fixed costs hide what each further call takes."""
import struct

from . import trace


def header_size(data):
    if len(data) < 17 or data[:8] != trace.MAGIC:
        raise ValueError("not a trace: no magic")
    version = struct.unpack_from("<I", data, 12)[0]
    if version not in trace.VERSIONS:
        raise ValueError("format version %d is none this tool knows" % version)
    layout = trace.header_layout(version)
    if len(data) < layout["table"]:
        raise ValueError("the header is cut short")
    if layout["table_count"] is None:
        selector = struct.unpack_from("<I", data, layout["table_selector"])[0]
        size = layout["table"] + trace.table_count_for(version, selector)
    else:
        size = layout["table"] + data[layout["table_count"]]
    if size > len(data):
        raise ValueError("the header is cut short")
    return size


def frame_starts(data, offset):
    """Offsets where each frame's first record starts (the first frame's, then one after each
    swap)."""
    starts = [offset]
    while offset + trace.RECORD_HEADER_SIZE <= len(data):
        size, rec_id = struct.unpack_from("<IH", data, offset)
        offset += trace.RECORD_HEADER_SIZE + size
        if offset > len(data):
            raise ValueError("a record runs past the end of the file")
        if rec_id == trace.ID_SWAP_BUFFERS:
            starts.append(offset)
    return starts


def run(args):
    with open(args.input, "rb") as f:
        data = f.read()
    try:
        starts = frame_starts(data, header_size(data))
    except ValueError as e:
        print("repeat-frames: %s: %s" % (args.input, e))
        return 2
    frames = len(starts) - 1
    if not 1 <= args.first <= frames:
        print("repeat-frames: the trace has %d frames; --from %d is none of them" % (frames, args.first))
        return 2
    tail = data[starts[args.first - 1]:starts[-1]]
    with open(args.output, "wb") as f:
        f.write(data[:starts[-1]])
        for _ in range(args.times):
            f.write(tail)
    print("%d frames, then frames %d-%d %d times more" % (frames, args.first, frames, args.times))
    return 0


def register(subparsers):
    p = subparsers.add_parser("repeat-frames", help=__doc__.splitlines()[0])
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--from", dest="first", type=int, required=True, help="first frame repeated")
    p.add_argument("--times", type=int, default=10)
    p.set_defaults(func=run)
