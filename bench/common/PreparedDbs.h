// What several benchmarks of one program share: a database made ready once per database kind
// and size (a generated school, a generated staff) and kept for every benchmark that asks for
// it, and the timing of a run's two halves through its progress callback.
#pragma once

#include "common/BenchDb.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace school::bench {

template <class Data>
struct PreparedDb {
    std::unique_ptr<BenchDb> db;
    Data data;
};

// The databases of one program, by kind and size. `make` fills an empty database and returns
// what the benchmarks need to know of it. Call clear() before the program ends, while Qt's
// database layer is still there.
template <class Data>
class PreparedDbs {
public:
    using Make = std::function<Data(Db&, int size)>;
    explicit PreparedDbs(Make make) : m_make(std::move(make)) {}

    // Null when the kind is PostgreSQL and no server is configured.
    PreparedDb<Data>* get(Dialect kind, int size)
    {
        const auto key = std::make_pair(int(kind), size);
        auto it = m_all.find(key);
        if (it == m_all.end()) {
            PreparedDb<Data> p;
            p.db = BenchDb::make(kind);
            if (!p.db)
                return nullptr;
            p.data = m_make(p.db->db(), size);
            it = m_all.emplace(key, std::move(p)).first;
        }
        return &it->second;
    }

    // The database for the benchmark's arguments (database kind, size); null, and the benchmark
    // skipped, when the kind is PostgreSQL and no server is configured.
    PreparedDb<Data>* get(benchmark::State& state)
    {
        PreparedDb<Data>* p = get(Dialect(state.range(0)), int(state.range(1)));
        if (!p)
            state.SkipWithError("PostgreSQL not configured");
        return p;
    }

    void clear() { m_all.clear(); }

private:
    Make m_make;
    std::map<std::pair<int, int>, PreparedDb<Data>> m_all;
};

// Times the first and the second half of every run it watches: pass progress() as the run's
// progress callback, and report() once the benchmark's loop is over (counter half2/half1).
class HalfTimes {
public:
    std::function<bool(int, int)> progress()
    {
        return [this](int done, int total) {
            if (done == 0) {
                m_clock.start();
                m_half = 0;
            } else if (done == total / 2) {
                m_half = m_clock.nsecsElapsed();
            } else if (done == total) {
                m_first += double(m_half);
                m_second += double(m_clock.nsecsElapsed() - m_half);
            }
            return true;
        };
    }

    void report(benchmark::State& state) const
    {
        if (m_first > 0)
            state.counters["half2/half1"] = m_second / m_first;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_half = 0;
    double m_first = 0;
    double m_second = 0;
};

// Per-item cost counter: the time of one iteration divided by `items`.
inline benchmark::Counter perItem(int items)
{
    return benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace school::bench
