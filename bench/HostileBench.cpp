// Valid but hostile inputs, each as large as the host's bounds let it be and
// a quarter of that: configurations of many groups or classification items,
// the deletion of many groups in one command, and a project file one of whose
// objects has many keys. Each is timed once (processor time); growth from the
// quarter to the whole size should be about four times.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchHost.hpp"
#include "ForvaneHost/ConfigImport.hpp"
#include "ForvaneHost/ProjectFile.hpp"
#include "host/HostApi.hpp"

namespace quarnel_bench {
namespace {

namespace host = quarnel::host;

std::string ManyGroups(int count) {
  std::string xml = "<Configuration><PropertyGroups>\n";
  for (int g = 0; g < count; ++g)
    xml += "<PropertyGroup name=\"Pset_Many" + std::to_string(g) +
           "\"><PropertyDefinition name=\"P\" valueType=\"String\" collectionType=\"SingleValue\"/></PropertyGroup>\n";
  return xml + "</PropertyGroups></Configuration>\n";
}

std::string ManyItems(int count) {
  std::string xml = "<Configuration><ClassificationSystems><ClassificationSystem name=\"Many\">\n";
  for (int i = 0; i < count; ++i) xml += "<Item id=\"I" + std::to_string(i) + "\" name=\"Item\"/>\n";
  return xml + "</ClassificationSystem></ClassificationSystems></Configuration>\n";
}

// A project whose top object has `count` keys besides its own: refused for
// the first unknown key, once every key has been read and checked.
std::string ManyKeys(int count) {
  std::string json = "{\"format\": \"forvane-project\", \"version\": 1";
  for (int k = 0; k < count; ++k) json += ", \"k" + std::to_string(k) + "\": 0";
  return json + "}\n";
}

void Report(benchmark::State& state, double seconds, int count) {
  state.SetIterationTime(seconds);
  state.counters["us/each"] = seconds * 1e6 / count;
}

void ImportGroups(benchmark::State& state, int count) {
  const std::string xml = ManyGroups(count);
  for (auto _ : state) {
    fvhost::Project project;
    std::string message;
    HostError result = FvErr_General;
    const double seconds = Seconds([&] { result = fvhost::ImportPropertiesXml(project, xml, message); });
    if (result != FvErr_NoError || project.groups.size() != static_cast<std::size_t>(count))
      state.SkipWithError(message.c_str());
    Report(state, seconds, count);
  }
}

void ImportItems(benchmark::State& state, int count) {
  const std::string xml = ManyItems(count);
  for (auto _ : state) {
    fvhost::Project project;
    std::string message;
    HostError result = FvErr_General;
    const double seconds = Seconds([&] { result = fvhost::ImportClassificationsXml(project, xml, message); });
    if (result != FvErr_NoError || project.classificationSystems.at(0).items.size() != static_cast<std::size_t>(count))
      state.SkipWithError(message.c_str());
    Report(state, seconds, count);
  }
}

// Every group deleted through the host, in one command, as the plug-in's step 3 does.
void DeleteGroups(benchmark::State& state, int count) {
  fvhost::Project project;
  std::string message;
  if (fvhost::ImportPropertiesXml(project, ManyGroups(count), message) != FvErr_NoError)
    state.SkipWithError(message.c_str());
  testing_support::InProcessHost live(std::move(project));
  for (auto _ : state) {
    const double seconds = Seconds([&] {
      live.AsAddOn([] {
        auto body = [] {
          Corbane::Array<API_PropertyGroup> groups;
          host::GetPropertyGroups(groups);
          for (const API_PropertyGroup& group : groups)
            if (host::DeletePropertyGroup(group.guid) != FvErr_NoError) std::abort();
          return FvErr_NoError;
        };
        return host::CallUndoableCommand(Corbane::UniString("Delete Property Groups"), body);
      });
    });
    if (!live.project().groups.empty()) state.SkipWithError("groups left");
    Report(state, seconds, count);
  }
}

void LoadKeys(benchmark::State& state, int count) {
  const std::string json = ManyKeys(count);
  for (auto _ : state) {
    std::string error;
    bool refused = false;
    const double seconds = Seconds([&] { refused = !fvhost::ParseProject(json, "keys.json", error); });
    if (!refused || error.find("unknown key \"k0\"") == std::string::npos) state.SkipWithError(error.c_str());
    Report(state, seconds, count);
  }
}

}  // namespace
}  // namespace quarnel_bench

int main(int argc, char** argv) {
  using namespace quarnel_bench;
  auto add = [](const char* name, void (*function)(benchmark::State&, int), int count) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(count)).c_str(), function, count)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  for (int count : {40000, 160000}) {
    add("ImportGroups", ImportGroups, count);
    add("ImportItems", ImportItems, count);
    add("DeleteGroups", DeleteGroups, count);
  }
  for (int count : {25000, 100000}) add("LoadKeys", LoadKeys, count);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
