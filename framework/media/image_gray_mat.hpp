#pragma once
// An Image as an OpenCV grey matrix, for the processing done with OpenCV.
#include <opencv2/core/mat.hpp>

namespace hvn {

class Image;

// grey = int(0.299 R + 0.587 G + 0.114 B) of every pixel into an 8-bit single-channel matrix of
// the image's size (created or reused). Nothing happens for an empty image.
void ImageToGrayMat(const Image& image, cv::Mat& grey);

} // namespace hvn
