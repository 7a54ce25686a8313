#!/usr/bin/env python3
"""Small ONNX networks with the inputs, outputs and shapes of the three AI models.

They let the tests and benchmarks load, feed and decode real networks through OpenCV's DNN
module without the real models, which are not shipped. Each network computes something
simple and known:

  segmenter OUT [--weights R,G,B;...] [--bias b0,...]
      A 1 x 1 convolution from the input's colours (red, green, blue, 0..1) to one score per
      class, then a transpose to the class-fastest layout: the value of class k at cell p is
      at 6p + k. Six weight rows by default. The default weights give each pure colour a
      class (blue: background, red: clothes, green: face skin, yellow: hair, magenta: body
      skin) as raw scores with a negative offset, so the reader takes the softmax path.

  detector OUT --size W H [--face X Y W H [LX LY ...]] ...
      A face detector in the form of OpenCV 4.6's FaceDetectorYN: outputs "loc" (N x 14),
      "conf" (N x 2) and "iou" (N x 1) over the N priors that OpenCV makes for a W x H
      detection image. Each --face (box in pixels, optionally its five landmarks, else
      points inside the box) is put on the finest prior nearest the box centre with score 1;
      every other prior scores 0. The outputs do not depend on the picture. A landmark
      may be inf, for a detector that answers a value that is no number.

  inpainter OUT
      The inpainter's form: "image" (1 x 3 x 512 x 512) and "mask" (1 x 1 x 512 x 512), both
      uint8, to float planes in red-green-blue order on the 0..255 scale. Pixels the mask keeps
      (255) pass; painted ones (0) take the fixed colour INPAINT_COLOUR.
"""

import argparse
import math
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 11

# OpenCV 4.6's YuNet priors (face_detect.cpp): four feature maps from the input size, their
# steps and the minimum sizes of each, and the decoding variances.
MIN_SIZES = [[10.0, 16.0, 24.0], [32.0, 48.0], [64.0, 96.0], [128.0, 192.0, 256.0]]
STEPS = [8, 16, 32, 64]
VARIANCE = (0.1, 0.2)


def priors(width, height):
    second = ((width + 1) // 2 // 2, (height + 1) // 2 // 2)
    maps = [(second[0] // 2, second[1] // 2)]
    for _ in range(3):
        maps.append((maps[-1][0] // 2, maps[-1][1] // 2))
    result = []
    for (map_w, map_h), sizes, step in zip(maps, MIN_SIZES, STEPS):
        for row in range(map_h):
            for col in range(map_w):
                for size in sizes:
                    result.append(((col + 0.5) * step / width, (row + 0.5) * step / height,
                                   size / width, size / height, step))
    return result


def default_landmarks(x, y, w, h):
    return [x + 0.3 * w, y + 0.4 * h, x + 0.7 * w, y + 0.4 * h, x + 0.5 * w, y + 0.6 * h,
            x + 0.35 * w, y + 0.8 * h, x + 0.65 * w, y + 0.8 * h]


def encode_face(prior, face, width, height):
    """The loc row that OpenCV decodes back into this face (box and landmarks in pixels)."""
    pcx, pcy, sw, sh, _ = prior
    x, y, w, h = face[:4]
    marks = face[4:] if len(face) > 4 else default_landmarks(x, y, w, h)
    row = [((x + w / 2) / width - pcx) / (VARIANCE[0] * sw),
           ((y + h / 2) / height - pcy) / (VARIANCE[0] * sh),
           math.log(w / (sw * width)) / VARIANCE[0],
           math.log(h / (sh * height)) / VARIANCE[1]]
    for k in range(5):
        row.append((marks[2 * k] / width - pcx) / (VARIANCE[0] * sw))
        row.append((marks[2 * k + 1] / height - pcy) / (VARIANCE[0] * sh))
    return row


def constant_of_picture(name, picture, values):
    """Nodes giving `values` (N x K) whatever the picture: picture mean times zero, plus it."""
    rows, cols = values.shape
    weight = numpy_helper.from_array(np.zeros((rows * cols, 3), np.float32), name + "_w")
    bias = numpy_helper.from_array(values.reshape(-1).astype(np.float32), name + "_b")
    shape = numpy_helper.from_array(np.array([rows, cols], np.int64), name + "_shape")
    nodes = [helper.make_node("Gemm", [picture, name + "_w", name + "_b"], [name + "_flat"], transB=1),
             helper.make_node("Reshape", [name + "_flat", name + "_shape"], [name])]
    return nodes, [weight, bias, shape]


def detector(width, height, faces):
    grid = priors(width, height)
    # A sliver of a picture has no priors; the network still answers one row, never read.
    rows = max(1, len(grid))
    loc = np.zeros((rows, 14), np.float32)
    conf = np.zeros((rows, 2), np.float32)
    iou = np.zeros((rows, 1), np.float32)
    taken = set()
    for face in faces:
        cx, cy = face[0] + face[2] / 2, face[1] + face[3] / 2
        finest = [i for i, p in enumerate(grid) if p[4] == STEPS[0]]
        best = min(finest, key=lambda i: ((grid[i][0] * width - cx) ** 2 + (grid[i][1] * height - cy) ** 2,
                                          abs(math.log(face[2] / (grid[i][2] * width)))))
        if best in taken:
            sys.exit("two faces fall on one prior: move them apart")
        taken.add(best)
        loc[best] = encode_face(grid[best], face, width, height)
        conf[best] = (0.0, 1.0)
        iou[best] = 1.0
    picture = helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, height, width])
    nodes = [helper.make_node("GlobalAveragePool", ["input"], ["pooled"]),
             helper.make_node("Flatten", ["pooled"], ["colours"], axis=1)]
    initializers = []
    for name, values in (("loc", loc), ("conf", conf), ("iou", iou)):
        more_nodes, more_initializers = constant_of_picture(name, "colours", values)
        nodes += more_nodes
        initializers += more_initializers
    outputs = [helper.make_tensor_value_info(name, TensorProto.FLOAT, [rows, cols])
               for name, cols in (("loc", 14), ("conf", 2), ("iou", 1))]
    return helper.make_graph(nodes, "detector", [picture], outputs, initializers)


DEFAULT_WEIGHTS = [  # red, green, blue per class, scaled by 10
    [0, 0, 10],    # background: blue
    [10, 10, 0],   # hair: yellow
    [10, 0, 10],   # body skin: magenta
    [0, 10, 0],    # face skin: green
    [10, 0, 0],    # clothes: red
    [0, 0, 0],     # other
]
DEFAULT_BIAS = [-5, -15, -15, -5, -5, -5]


def segmenter(weights, bias):
    classes = len(weights)
    picture = helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 256, 256])
    kernel = numpy_helper.from_array(np.array(weights, np.float32).reshape(classes, 3, 1, 1), "kernel")
    offset = numpy_helper.from_array(np.array(bias, np.float32), "offset")
    nodes = [helper.make_node("Conv", ["input", "kernel", "offset"], ["scores"], kernel_shape=[1, 1]),
             helper.make_node("Transpose", ["scores"], ["output"], perm=[0, 2, 3, 1])]
    output = helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 256, 256, classes])
    return helper.make_graph(nodes, "segmenter", [picture], [output], [kernel, offset])


INPAINT_COLOUR = (200, 40, 120)  # red, green, blue of every painted pixel


def inpainter():
    """out = image * m + C * (1 - m), m = mask / 255, written C + (image - C) * m.

    OpenCV 4.6 imports the uint8 inputs through Cast but cannot broadcast a one-channel mask
    over three channels in Mul: a 1 x 1 convolution spreads it to three channels first, and
    two more add and take away the colour."""
    picture = helper.make_tensor_value_info("image", TensorProto.UINT8, [1, 3, 512, 512])
    mask = helper.make_tensor_value_info("mask", TensorProto.UINT8, [1, 1, 512, 512])
    colour = np.array(INPAINT_COLOUR, np.float32)
    identity = np.eye(3, dtype=np.float32).reshape(3, 3, 1, 1)
    initializers = [
        numpy_helper.from_array(np.full((3, 1, 1, 1), 1 / 255, np.float32), "spread"),
        numpy_helper.from_array(identity, "identity"),
        numpy_helper.from_array(-colour, "minus_colour"),
        numpy_helper.from_array(colour, "plus_colour"),
    ]
    nodes = [
        helper.make_node("Cast", ["image"], ["image_f"], to=TensorProto.FLOAT),
        helper.make_node("Cast", ["mask"], ["mask_f"], to=TensorProto.FLOAT),
        helper.make_node("Conv", ["mask_f", "spread"], ["kept"], kernel_shape=[1, 1]),
        helper.make_node("Conv", ["image_f", "identity", "minus_colour"], ["off_colour"], kernel_shape=[1, 1]),
        helper.make_node("Mul", ["off_colour", "kept"], ["kept_off_colour"]),
        helper.make_node("Conv", ["kept_off_colour", "identity", "plus_colour"], ["output"], kernel_shape=[1, 1]),
    ]
    output = helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 3, 512, 512])
    return helper.make_graph(nodes, "inpainter", [picture, mask], [output], initializers)


def numbers(text):
    return [float(v) for v in text.split(",")]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kinds = parser.add_subparsers(dest="kind", required=True)
    seg = kinds.add_parser("segmenter")
    seg.add_argument("out")
    seg.add_argument("--weights", type=lambda t: [numbers(row) for row in t.split(";")], default=DEFAULT_WEIGHTS)
    seg.add_argument("--bias", type=numbers)
    det = kinds.add_parser("detector")
    det.add_argument("out")
    det.add_argument("--size", type=int, nargs=2, required=True, metavar=("W", "H"))
    det.add_argument("--face", type=float, nargs="+", action="append", default=[])
    paint = kinds.add_parser("inpainter")
    paint.add_argument("out")
    args = parser.parse_args()

    if args.kind == "segmenter":
        bias = args.bias if args.bias is not None else (
            DEFAULT_BIAS if args.weights is DEFAULT_WEIGHTS else [0.0] * len(args.weights))
        if len(bias) != len(args.weights) or any(len(row) != 3 for row in args.weights):
            sys.exit("one bias and three weights per class")
        graph = segmenter(args.weights, bias)
    elif args.kind == "detector":
        if any(len(face) not in (4, 14) for face in args.face):
            sys.exit("a face is a box of 4 values, or a box and 5 landmarks (14 values)")
        graph = detector(args.size[0], args.size[1], args.face)
    else:
        graph = inpainter()
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, args.out)


if __name__ == "__main__":
    main()
