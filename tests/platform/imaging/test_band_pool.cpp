/*
 * Checks that BandPool::run calls the band callback exactly once for each index from 0 to bands -
 * 1, with no helper threads, with more or fewer bands than threads and with no band at all. It
 * also checks that two threads may call run on one pool at the same time. Each call passes only
 * its own counter vector, and the bands must not mix.
 */
#include "platform/imaging/BandPool.h"

#include <QTest>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using tess::imaging::BandPool;

class TestBandPool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyBandRunsOnce_data();
    void everyBandRunsOnce();
    void runsFromTwoThreadsAtOnce();
};

void TestBandPool::everyBandRunsOnce_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<int>("bands");
    QTest::newRow("no helper") << 0 << 5;
    QTest::newRow("fewer bands than threads") << 3 << 2;
    QTest::newRow("more bands than threads") << 3 << 40;
    QTest::newRow("no band") << 2 << 0;
}

void TestBandPool::everyBandRunsOnce()
{
    QFETCH(int, helpers);
    QFETCH(int, bands);
    BandPool pool(helpers);
    QCOMPARE(pool.helpers(), helpers);
    // Three rounds on the same pool: a finished run must leave the pool ready to run again.
    for (int round = 0; round < 3; ++round) {
        // Plain ints: each band writes only its own, and the run's end publishes them.
        std::vector<int> calls(size_t(bands), 0);
        pool.run(bands, [&](int i) { ++calls[size_t(i)]; });
        QCOMPARE(calls, std::vector<int>(size_t(bands), 1));
    }
}

void TestBandPool::runsFromTwoThreadsAtOnce()
{
    BandPool pool(2);
    constexpr int kBands = 200;
    std::vector<int> first(kBands, 0);
    std::vector<int> second(kBands, 0);
    std::atomic<int> running = 0;
    const auto band = [&running](std::vector<int> &calls) {
        return [&running, &calls](int i) {
            ++running;
            std::this_thread::yield();
            ++calls[size_t(i)];
            --running;
        };
    };
    {
        // The jthread joins when the block closes, so both runs have returned before the counts
        // are checked.
        std::jthread other([&] { pool.run(kBands, band(second)); });
        pool.run(kBands, band(first));
    }
    QCOMPARE(first, std::vector<int>(kBands, 1));
    QCOMPARE(second, std::vector<int>(kBands, 1));
    // A count back at zero shows that every band call finished before its run returned.
    QCOMPARE(running.load(), 0);
}

QTEST_GUILESS_MAIN(TestBandPool)
#include "test_band_pool.moc"
