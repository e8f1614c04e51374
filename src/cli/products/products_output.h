// JSON results of the products commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/record.h"

namespace zorv {

// One folder mapping; ProductName is empty when the stored id is a GUID that no listed product
// has, or when no list was fetched.
struct ProductPathOutput {
  std::string Path;
  std::string ProductId;  // as stored
  std::optional<std::string> ProductName;

  bool operator==(const ProductPathOutput&) const = default;
};

struct ProductCurrentOutput {
  // False, with every optional left empty, when no product is chosen.
  bool Selected = false;
  // Set from a GUID choice, or from a name found in the list.
  std::optional<std::string> Id;
  std::optional<std::string> Name;
  std::optional<std::string> Source;
  // The selection's folder, copied from it as is.
  std::optional<std::string> Path;
  std::vector<ProductPathOutput> Paths;

  bool operator==(const ProductCurrentOutput&) const = default;
};

struct ProductOutput {
  std::string Id;
  std::string Name;
  // True on each row whose id equals the id that FindSelected returns.
  bool Selected = false;

  bool operator==(const ProductOutput&) const = default;
};

struct ProductsListOutput {
  std::optional<std::string> Source;  // only when a listed product is selected
  std::vector<ProductOutput> Products;

  bool operator==(const ProductsListOutput&) const = default;
};

struct ProductUseOutput {
  std::string Id;
  std::string Name;
  std::string Scope;  // "default" or "path"
  std::optional<std::string> Path;

  bool operator==(const ProductUseOutput&) const = default;
};

struct ProductUnsetOutput {
  std::string Scope;
  std::optional<std::string> Path;
  bool Removed = false;

  bool operator==(const ProductUnsetOutput&) const = default;
};

}  // namespace zorv

ZORV_RECORD(zorv::ProductPathOutput, Path, ProductId, ProductName);
ZORV_RECORD(zorv::ProductCurrentOutput, Selected, Id, Name, Source, Path, Paths);
ZORV_RECORD(zorv::ProductOutput, Id, Name, Selected);
ZORV_RECORD(zorv::ProductsListOutput, Source, Products);
ZORV_RECORD(zorv::ProductUseOutput, Id, Name, Scope, Path);
ZORV_RECORD(zorv::ProductUnsetOutput, Scope, Path, Removed);
