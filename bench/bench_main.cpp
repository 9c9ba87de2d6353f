// vellmn-bench [--only PREFIX] [photo]: prints one line per case, each the median ratio of our
// path against a baseline measured interleaved in the same run.
#include "batch_bench.h"
#include "bench_runner.h"
#include "job_bench.h"
#include "latency_bench.h"
#include "photo.h"
#include "raw_roundtrip.h"
#include "startup_bench.h"
#include "view_bench.h"

#include "colour/colour_transform.h"
#include "codec/jpeg_codec.h"
#include "image/dib.h"
#include "metrics/butteraugli.h"
#include "metrics/ssim.h"
#include "resize/output_size.h"
#include "resize/resize_dib.h"
#include "platform/mem_file.h"
#include "sizing/size_counter.h"

#include "icc_fixtures.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

struct Picture {
    std::string strLabel;  // "24mp"
    std::unique_ptr<CDib> pDib;
};

std::string paramsLabel(const JpegEncoding& e)
{
    // Formatted at once: g++ 12 at -O3 takes the string concatenations for overlapping copies.
    const JpegParams& p = e.params;
    char szLabel[64];
    std::snprintf(szLabel, sizeof szLabel, "q%d %dx%d%s%s%s", int(p.quality), int(p.horizontal), int(p.vertical),
                  p.progressive ? " prog" : "", p.grayscale ? " gray" : "", e.optimizeCoding ? " opt" : "");
    return szLabel;
}

// The job's path: compress into a growing memory file, decode into output.
size_t jobRoundTrip(CDib& source, const JpegParams& params, CDib& output)
{
    CMemFile file(0x80000);
    CJpegCodec codec;
    codec.SetImage(&source);
    if (!codec.Compress(file, params, true))
        return 0;
    const size_t nSize = size_t(file.GetLength());
    file.SeekToBegin();
    codec.SetImage(&output);
    return codec.Decode(file, true) ? nSize : 0;
}

size_t jobRoundTrip(CDib& source, const JpegParams& params)
{
    CDib output;
    return jobRoundTrip(source, params, output);
}

// The picture as a PNG file, rows top first, for tools outside.
bool savePng(const CDib& dib, const QString& strPath)
{
    const QImage bottomUp(dib.GetBits(), dib.GetWidth(), dib.GetHeight(), qsizetype(dib.GetStride()),
                          QImage::Format_BGR888);
    return bottomUp.mirrored(false, true).save(strPath, "PNG");
}

std::string g_strOnly;  // run only the cases whose label starts with this

// Whether a group of cases labelled "strGroup ..." may hold a case to run.
bool groupWanted(const std::string& strGroup)
{
    return strGroup.rfind(g_strOnly, 0) == 0 || g_strOnly.rfind(strGroup, 0) == 0;
}

void runCase(const BenchCase& benchCase)
{
    if (benchCase.strLabel.rfind(g_strOnly, 0) == 0)
        RunAndPrint(benchCase);
}

std::vector<Picture> makePictures(int argc, char** argv)
{
    std::vector<Picture> pictures;
    if (argc > 1) {
        auto pDib = std::make_unique<CDib>();
        CJpegCodec codec;
        codec.SetImage(pDib.get());
        if (!codec.LoadFile(QString::fromLocal8Bit(argv[1])) || (pDib->GetBitCount() != 24 && !pDib->ConvertTo(24))) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return {};
        }
        const double mp = double(pDib->GetWidth()) * pDib->GetHeight() / 1e6;
        pictures.push_back({std::to_string(int(std::lround(mp))) + "mp", std::move(pDib)});
        return pictures;
    }
    const struct {
        const char* pszLabel;
        int w, h;
    } sizes[] = {{"2mp", 1728, 1152}, {"12mp", 4240, 2832}, {"24mp", 6000, 4000}};
    for (const auto& size : sizes) {
        auto pDib = std::make_unique<CDib>();
        if (!MakePhotoLike(*pDib, size.w, size.h))
            return {};
        pictures.push_back({size.pszLabel, std::move(pDib)});
    }
    return pictures;
}

}  // namespace

int main(int argc, char** argv)
{
    // Painting cases need a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the view cases paint widgets
    // Large blocks always come fresh from the system. Left to itself the
    // allocator raises its threshold after each large free, so a baseline's
    // buffers came from the heap or from new pages by what ran before it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (argc > 2 && std::string(argv[1]) == "--only") {
        g_strOnly = argv[2];
        argc -= 2;
        argv += 2;
    }
    const std::vector<Picture> pictures = makePictures(argc, argv);
    if (pictures.empty())
        return 1;

    const JpegParams paramSets[] = {
        {85, 2, 2, 0, 0}, {85, 1, 1, 0, 0}, {85, 2, 2, 1, 0}, {85, 2, 2, 0, 1}, {50, 2, 1, 0, 0},
    };
    for (const Picture& picture : pictures) {
        CDib& dib = *picture.pDib;
        const size_t nBytes = RawRoundTrip(dib.GetBits(), dib.GetWidth(), dib.GetHeight(), paramSets[0]);
        std::fprintf(stderr, "%s picture: %.2f bits per pixel at q85 2x2\n", picture.strLabel.c_str(),
                     8.0 * double(nBytes) / (double(dib.GetWidth()) * dib.GetHeight()));
        for (const JpegParams& params : paramSets) {
            if (jobRoundTrip(dib, params) == 0) {
                std::fprintf(stderr, "round trip failed\n");
                return 1;
            }
            BenchCase benchCase;
            benchCase.strLabel = "roundtrip " + picture.strLabel + " " + paramsLabel(params);
            benchCase.strOursName = "job";
            benchCase.ours = [&] { jobRoundTrip(dib, params); };
            benchCase.baseline = [&] { RawRoundTrip(dib.GetBits(), dib.GetWidth(), dib.GetHeight(), params); };
            benchCase.nPairs = dib.GetWidth() * dib.GetHeight() < 4000000 ? 15 : 7;
            runCase(benchCase);
        }
    }

    // A photograph cut short in its first tenth, against the same file whole:
    // the rows below the end are filled, never decoded, so this stays a
    // fraction of the whole decode.
    if (groupWanted("cut")) {
        const Picture& picture = pictures.back();
        CMemFile whole(0x80000);
        CJpegCodec encoder;
        encoder.SetImage(picture.pDib.get());
        if (!encoder.Compress(whole, paramSets[0], true))
            return 1;
        auto decode = [&](size_t nBytes) {
            CMemFile file(0x80000);
            file.Write(whole.GetBuffer(), unsigned(nBytes));
            file.SeekToBegin();
            CDib output;
            CJpegCodec codec;
            codec.SetImage(&output);
            codec.Decode(file, true);
        };
        BenchCase cut;
        cut.strLabel = "cut " + picture.strLabel + " " + paramsLabel(paramSets[0]) + " first tenth";
        cut.strOursName = "cut";
        cut.ours = [&] { decode(size_t(whole.GetLength() / 10)); };
        cut.baseline = [&] { decode(size_t(whole.GetLength())); };
        runCase(cut);
    }

    // Whole jobs as the user waits for them, each against the library's serial
    // round trip (compress, then decode) of the same picture.
    const struct {
        size_t nPicture;  // from the end: 0 the largest
        JpegEncoding params;
    } jobCases[] = {
        {0, paramSets[0]}, {0, paramSets[1]}, {1, paramSets[4]}, {0, paramSets[2]}, {0, {paramSets[0], 1}},
    };
    for (const auto& jc : jobCases) {
        if (jc.nPicture >= pictures.size())
            continue;
        const Picture& picture = pictures[pictures.size() - 1 - jc.nPicture];
        const std::string strLabel = "job " + picture.strLabel + " " + paramsLabel(jc.params);
        if (strLabel.rfind(g_strOnly, 0) != 0 && g_strOnly.rfind(strLabel, 0) != 0)
            continue;
        CJobBench job(*picture.pDib, jc.params);
        BenchCase jobCase;
        jobCase.strLabel = strLabel;
        jobCase.strOursName = "job";
        jobCase.ours = [&] { job.Run(); };
        jobCase.baseline = [&] {
            const CDib& dib = *picture.pDib;
            RawRoundTrip(dib.GetBits(), dib.GetWidth(), dib.GetHeight(), jc.params);
        };
        runCase(jobCase);
    }

    // The scores of a result, each against the job that made it, as they
    // follow each other in the program.
    if (groupWanted("score")) {
        const Picture& picture = pictures.back();
        CDib& dib = *picture.pDib;
        CDib output;
        if (jobRoundTrip(dib, paramSets[0], output) == 0) {
            std::fprintf(stderr, "round trip failed\n");
            return 1;
        }
        const int nThreads = std::clamp(QThread::idealThreadCount(), 1, 2);
        CJobBench job(dib, paramSets[0]);
        BenchCase ssim;
        ssim.strLabel = "score " + picture.strLabel + " ssim";
        ssim.strOursName = "score";
        ssim.ours = [&] { ComputeSsim(dib, output, nullptr, nThreads); };
        ssim.baseline = [&] { job.Run(); };
        ssim.nPairs = 31;  // both a few tens of milliseconds, and the machine drifts
        runCase(ssim);
        // Against the butteraugli tool on the same pair, as whole runs: on
        // two cores as before, and on every core as the program scores now.
        const QString strTool = QStandardPaths::findExecutable(QStringLiteral("butteraugli"));
        QTemporaryDir dir;
        const QString strSource = dir.filePath(QStringLiteral("source.png"));
        const QString strResult = dir.filePath(QStringLiteral("result.png"));
        if (strTool.isEmpty()) {
            std::fprintf(stderr, "score butteraugli: no butteraugli tool (Debian package butteraugli)\n");
        } else if (!dir.isValid() || !savePng(dib, strSource) || !savePng(output, strResult)) {
            std::fprintf(stderr, "score butteraugli: cannot write the pair\n");
            return 1;
        } else {
            std::vector<int> cores{nThreads};
            if (const int nAllCores = QThread::idealThreadCount(); nAllCores > nThreads)
                cores.push_back(nAllCores);
            for (const int nCores : cores) {
                BenchCase butteraugli;
                butteraugli.strLabel = "score " + picture.strLabel + " butteraugli" +
                                       (nCores == nThreads ? std::string() : " " + std::to_string(nCores) + " cores");
                butteraugli.strOursName = "score";
                butteraugli.ours = [&] { ComputeButteraugli(dib, output, nullptr, nCores); };
                butteraugli.baseline = [&] {
                    QProcess tool;
                    tool.setStandardOutputFile(QProcess::nullDevice());  // the distance it prints
                    tool.start(strTool, {strSource, strResult});
                    tool.waitForFinished(-1);
                };
                butteraugli.nPairs = 3;
                runCase(butteraugli);
            }
        }
    }

    // A target size found by real compressions, against one job. The target
    // is what quality 75 gives, as a web author's limit might fall.
    for (const int32_t nOptimize : {0, 1}) {
        if (!groupWanted("target"))
            break;
        const Picture& picture = pictures.back();
        const JpegEncoding encoding(paramSets[0], nOptimize);
        CJobBench job(*picture.pDib, encoding);
        JpegEncoding target = encoding;
        target.params.quality = 75;
        const uint64_t nTarget = CompressedSize(*picture.pDib, target);
        if (job.Search(nTarget) != 75) {
            std::fprintf(stderr, "target search missed quality 75\n");
            return 1;
        }
        BenchCase search;
        search.strLabel = "target " + picture.strLabel + (nOptimize ? " opt" : "");
        search.strOursName = "search";
        search.ours = [&] { job.Search(nTarget); };
        search.baseline = [&] { job.Run(); };
        runCase(search);
    }

    // Resizing for the web, against one job on the full picture: the user
    // waits for both in turn when choosing a size. Then the job on the result.
    if (groupWanted("resize") || groupWanted("job")) {
        const Picture& picture = pictures.back();
        const CDib& dib = *picture.pDib;
        const QSize size = OutputSize::LongEdge(2048).TargetFor({dib.GetWidth(), dib.GetHeight()});
        CDib resized;
        if (ResizeDib(dib, size.width(), size.height(), resized) != EResizeResult::Done) {
            std::fprintf(stderr, "resize failed\n");
            return 1;
        }
        CJobBench job(dib, paramSets[0]);
        BenchCase resize;
        resize.strLabel = "resize " + picture.strLabel + " to 2048";
        resize.strOursName = "resize";
        resize.ours = [&] {
            CDib out;
            ResizeDib(dib, size.width(), size.height(), out);
        };
        resize.baseline = [&] { job.Run(); };
        runCase(resize);
        CJobBench resizedJob(resized, paramSets[0]);
        BenchCase resizedCase;
        resizedCase.strLabel = "job " + picture.strLabel + " to 2048 " + paramsLabel(paramSets[0]);
        resizedCase.strOursName = "job";
        resizedCase.ours = [&] { resizedJob.Run(); };
        resizedCase.baseline = [&] {
            RawRoundTrip(resized.GetBits(), resized.GetWidth(), resized.GetHeight(), paramSets[0]);
        };
        runCase(resizedCase);
    }

    // The real main window takes a first job to set up; the visible part
    // matters most for the pictures phones take now.
    const Picture& largest = pictures.back();
    if (groupWanted("latency")) {
        for (const bool bOptimize : {false, true})
            RunLatencyBench(*largest.pDib, largest.strLabel, bOptimize, runCase);
        CDib huge;
        if (argc <= 1 && MakePhotoLike(huge, 12240, 8160))
            RunLatencyBench(huge, "100mp", true, runCase);
        // The same on the picture as a web author would judge it.
        const QSize size = OutputSize::LongEdge(2048).TargetFor({largest.pDib->GetWidth(), largest.pDib->GetHeight()});
        CDib resized;
        if (ResizeDib(*largest.pDib, size.width(), size.height(), resized) == EResizeResult::Done)
            RunLatencyBench(resized, largest.strLabel + " to 2048", true, runCase);
    }

    // What a Display P3 photograph's drawing adds: copy and convert a 50mp
    // RGB32 picture against the copy alone.
    if (groupWanted("colour")) {
        QImage source(8660, 5774, QImage::Format_RGB32);
        QImage work(source.size(), source.format());
        if (source.isNull() || work.isNull()) {
            std::fprintf(stderr, "no memory for the 50mp colour case\n");
            return 1;
        }
        for (int y = 0; y < source.height(); ++y) {
            auto* pRow = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                pRow[x] = qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, (x * y >> 4) & 0xFF);
        }
        const auto copy = [&] { std::memcpy(work.bits(), source.constBits(), size_t(source.sizeInBytes())); };
        // A matrix profile, and one that is only a table.
        for (const auto& [pszLabel, profile] : {std::pair{"colour 50mp", MakeDisplayP3Profile()},
                                                std::pair{"colour table 50mp", MakeTableRgbProfile()}}) {
            const CColourTransform transform(profile);
            BenchCase colour;
            colour.strLabel = pszLabel;
            colour.strOursName = "convert";
            colour.ours = [&] {
                copy();
                transform.Apply(work);
            };
            colour.baseline = copy;
            colour.nPairs = 5;
            runCase(colour);
        }
    }

    // Many photographs through the command line's batch; its 12 MP picture.
    if (groupWanted("batch")) {
        const auto p12 = std::find_if(pictures.begin(), pictures.end(),
                                      [](const Picture& picture) { return picture.strLabel == "12mp"; });
        RunBatchBench(*(p12 != pictures.end() ? p12 : pictures.end() - 1)->pDib, runCase);
    }
    if (groupWanted("startup"))
        RunStartupBench(*largest.pDib, largest.strLabel, runCase);

    if (groupWanted("paint"))
        RunViewBench(runCase);  // its 50mp picture takes a while to make
    return 0;
}
