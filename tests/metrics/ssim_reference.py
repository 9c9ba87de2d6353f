import sys
import numpy as np
from skimage.metrics import structural_similarity

folder = sys.argv[1]
with open(folder + "/cases.txt") as cases:
    for line in cases:
        name, width, height = line.split()
        shape = (int(height), int(width))
        planes = [np.fromfile(f"{folder}/{name}.{i}.f64", dtype="<f8").reshape(shape) for i in (0, 1)]
        try:
            ssim = structural_similarity(planes[0], planes[1], gaussian_weights=True, sigma=1.5,
                                         use_sample_covariance=False, data_range=255)
            print(f"{name} {ssim!r}")
        except ValueError as error:
            print(f"{name} error: {error}")
