#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/base/export.h"

// The system's containers: `VectorI` (a table of element pointers, the base of the others), `VectorP`
// (pointers handed over by the caller), `Vector` (heap copies of values), `VectorO` (copies kept in
// ascending order), `VectorPO` (pointers kept in order) and `VectorQ` (one packed block of elements or a
// pointer table).
//
// Elements are reached through one indirection so they never move when a table grows: a reference to
// an element stays valid across insertions. Tables grow to count + n + step + 2 slots, never by
// doubling, so every owner chooses its own step. Every index is checked; a misuse ends the operation
// through `Error_Vectores_DG_x`, which throws a `TErrorTexto` whose text begins "VDGerr:". The vectors
// are not synchronised: their owners lock them.

// Formats "VDGerr:<code>-<tag>-<count>,<index>,<capacity>,<step>", counts the error for the whole
// process, writes the text to the common log (with the time) while fewer than 256 errors have
// happened, and throws it as a `TErrorTexto`.
[[noreturn]] QUORV_API void Error_Vectores_DG_x(int32_t codigo, char const* tag, int32_t n, int32_t indice,
                                                int32_t capacidad, int32_t step);

// Reports error 15 (the element size in the count position, the count in the index position) when an
// allocation gave no memory; nothing otherwise.
QUORV_API void Verifica_Ptr(void const* p, int32_t size, int32_t count);

// Container errors reported so far in this process; never reset during a run.
QUORV_API int32_t Num_Errores_Vectores();

// Deletes the object a pointer slot holds and clears the slot.
template <class T>
void Delete_And_Null(T*& p) {
  delete p;
  p = nullptr;
}

namespace vectores_detalle {

// Slot counts are signed 32-bit fields; a larger table cannot be described, so it is reported as the
// allocation that it could never be.
constexpr int64_t kMaxSlots = INT32_MAX;

template <class T>
T** Nueva_Tabla(int64_t capacidad) {
  if (capacidad > kMaxSlots) Verifica_Ptr(nullptr, sizeof(T*), INT32_MAX);
  T** tabla = new (std::nothrow) T*[static_cast<size_t>(capacidad)]();
  Verifica_Ptr(tabla, sizeof(T*), static_cast<int32_t>(capacidad));
  return tabla;
}

}  // namespace vectores_detalle

// A table of element pointers. Public indexes count from the base index (0 unless an owner numbers
// from 1); slot numbers always count from 0. Slots at or beyond the count are null; a slot below it
// may be null (an empty slot).
template <class T>
class VectorI {
 public:
  // A capacity of 0 leaves the table unallocated; a step of 0 forbids growth (error 6).
  VectorI(int32_t capacidad, int32_t step, bool owns)
      : owns_(owns), n_(0), nmax_(0), step_(step), base_(0), tabla_(nullptr) {
    if (capacidad > 0) {
      tabla_ = vectores_detalle::Nueva_Tabla<T>(capacidad);
      nmax_ = capacidad;
    }
  }
  VectorI(VectorI const&) = delete;
  VectorI& operator=(VectorI const&) = delete;
  virtual ~VectorI() { Libera(owns_); }

  int32_t Count() const { return n_; }
  int32_t Capacity() const { return nmax_; }
  int32_t Step() const { return step_; }
  int32_t Base() const { return base_; }
  void Set_Base(int32_t base) { base_ = base; }
  bool Owns() const { return owns_; }

  // Makes the count n larger; the new slots are null.
  void Add_Slots(int32_t n) { Crece(n); }

  // Never throws, so loops over sparse tables test before indexing.
  bool Exists(int32_t i) const {
    int64_t s = Slot(i);
    return s >= 0 && s < n_ && tabla_[s] != nullptr;
  }

  // The element in the last slot, whatever the base index.
  T& Last() { return *Ocupado(static_cast<int64_t>(n_) - 1, 7, 8); }
  T const& Last() const { return *Ocupado(static_cast<int64_t>(n_) - 1, 7, 8); }

  // Takes slot `slot` (a slot number, not a public index) out of the table without deleting its
  // element. A slot outside the vector leaves it unchanged.
  void Remove_At(int32_t slot) {
    if (slot < 0 || slot >= n_) return;
    std::memmove(tabla_ + slot, tabla_ + slot + 1, static_cast<size_t>(n_ - slot - 1) * sizeof(T*));
    --n_;
    tabla_[n_] = nullptr;
  }

  // Frees the table; the elements are deleted when asked and owned. A vector that could not grow takes
  // its old capacity as its step, so it can be filled again.
  void Clear(bool borra) {
    int32_t capacidad = nmax_;
    Libera(borra && owns_);
    tabla_ = nullptr;
    n_ = 0;
    nmax_ = 0;
    if (step_ < 1) step_ = capacidad;
  }

  [[noreturn]] void Index_Error(int32_t codigo, int32_t indice) const {
    Error_Vectores_DG_x(codigo, "", n_, indice, nmax_, step_);
  }

 protected:
  int64_t Slot(int32_t i) const { return static_cast<int64_t>(i) - base_; }

  // The element pointer of slot s; s outside the vector reports `fuera`, an empty slot `vacio`, both
  // with the slot number.
  T* Ocupado(int64_t s, int32_t fuera, int32_t vacio) const {
    if (s < 0 || s >= n_) Index_Error(fuera, static_cast<int32_t>(s));
    if (tabla_[s] == nullptr) Index_Error(vacio, static_cast<int32_t>(s));
    return tabla_[s];
  }

  void Crece(int64_t n) {
    if (n <= 0) return;
    int64_t nuevo = n_ + n;
    if (nuevo > nmax_) {
      // A negative step is no more a growth allowance than 0 is; growing by it would make the new
      // table smaller than the count it must hold.
      if (step_ < 1) Index_Error(6, static_cast<int32_t>(n));
      int64_t capacidad = step_ + nuevo + 2;
      T** tabla = vectores_detalle::Nueva_Tabla<T>(capacidad);
      if (n_ > 0) std::memcpy(tabla, tabla_, static_cast<size_t>(n_) * sizeof(T*));
      delete[] tabla_;
      tabla_ = tabla;
      nmax_ = static_cast<int32_t>(capacidad);
    }
    n_ = static_cast<int32_t>(nuevo);
  }

  // Opens slot s for an insertion: one slot is added and the slots from s to the old end move up.
  void Abre_Slot(int32_t s) {
    Crece(1);
    std::memmove(tabla_ + s + 1, tabla_ + s, static_cast<size_t>(n_ - 1 - s) * sizeof(T*));
    tabla_[s] = nullptr;
  }

  void Libera(bool borra) {
    if (borra) {
      for (int32_t s = 0; s < n_; ++s) Delete_And_Null(tabla_[s]);
    }
    delete[] tabla_;
  }

  bool owns_;
  int32_t n_;
  int32_t nmax_;
  int32_t step_;
  int32_t base_;
  T** tabla_;
};

// Stores the pointers that the caller hands over; the owns flag says whether it deletes them.
template <class T>
class VectorP : public VectorI<T> {
 public:
  using Compara = int (*)(T const* a, T const* b, void* contexto);

  VectorP(int32_t capacidad, int32_t step, bool owns) : VectorI<T>(capacidad, step, owns) {}

  T& operator[](int32_t i) { return *this->Ocupado(this->Slot(i), 7, 8); }
  T const& operator[](int32_t i) const { return *this->Ocupado(this->Slot(i), 7, 8); }
  T& Item(int32_t i) { return *this->Ocupado(this->Slot(i), 9, 10); }
  T const& Item(int32_t i) const { return *this->Ocupado(this->Slot(i), 9, 10); }

  // Public index of the first slot holding that very pointer, or -1.
  int32_t Find(T const* elemento) const {
    for (int32_t s = 0; s < this->n_; ++s) {
      if (this->tabla_[s] == elemento) return this->base_ + s;
    }
    return -1;
  }

  // Deletes the element when owned and closes the gap; an index outside the vector does nothing.
  void Delete_At(int32_t i) {
    int64_t s = this->Slot(i);
    if (s < 0 || s >= this->n_) return;
    if (this->owns_) Delete_And_Null(this->tabla_[s]);
    this->Remove_At(static_cast<int32_t>(s));
  }
  void DeleteAt(int32_t i) { Delete_At(i); }

  bool Remove_Item(T const* elemento) {
    int32_t i = Find(elemento);
    if (i < 0) return false;
    Delete_At(i);
    return true;
  }

  // Removes every element but the first, from the end towards the front.
  void Keep_First() {
    while (this->n_ > 1) Delete_At(this->base_ + this->n_ - 1);
  }

  // Stores the pointer at public index `index` (appends when negative) and returns its slot. Beyond
  // the end the vector grows so that the slot is its last (the slots between stay empty); an occupied
  // slot makes room; an empty slot is filled in place.
  int32_t Insert(T* item, int32_t index = -1) {
    if (item == nullptr) this->Index_Error(16, index);
    if (index < 0) {
      this->Crece(1);
      this->tabla_[this->n_ - 1] = item;
      return this->n_ - 1;
    }
    int64_t s = this->Slot(index);
    if (s < 0) this->Index_Error(14, static_cast<int32_t>(s));
    if (s >= this->n_) {
      this->Crece(s - this->n_ + 1);
    } else if (this->tabla_[s] != nullptr) {
      this->Abre_Slot(static_cast<int32_t>(s));
    }
    this->tabla_[s] = item;
    return static_cast<int32_t>(s);
  }

  // Sorts slots first..last (slot numbers) by `compara`, which answers negative, 0 or positive.
  // A range that leaves the vector is reported as error 7 before anything moves. Empty slots of the
  // range go to its end and never reach `compara`. Whatever `compara` answers (never 0, always the
  // same, at random) the sort stays inside the range and ends.
  void QuickSort(int32_t first, int32_t last, Compara compara, void* contexto) {
    if (first >= last) return;
    if (first < 0) this->Index_Error(7, first);
    if (last >= this->n_) this->Index_Error(7, last);
    T** t = this->tabla_;
    int32_t llenos = first;
    for (int32_t k = first; k <= last; ++k) {
      if (t[k] != nullptr) t[llenos++] = t[k];
    }
    for (int32_t k = llenos; k <= last; ++k) t[k] = nullptr;
    Ordena(first, llenos - 1, compara, contexto);
  }

 private:
  void Ordena(int32_t first, int32_t last, Compara compara, void* contexto) {
    T** t = this->tabla_;
    while (first < last) {
      T const* pivote = t[first + (last - first) / 2];
      int32_t i = first;
      int32_t j = last;
      // Both scans ask only whether one element comes before the other (answer below 0), so that a
      // comparison that never answers 0 (the common "a < b ? -1 : 1") still sorts; for a consistent
      // comparison "pivot before t[j]" is "t[j] after pivot". The bounds on i and j hold the scans
      // inside the range whatever the answers; each pass swaps or ends with j < i, so both parts below
      // are smaller than the range.
      do {
        while (i < last && compara(t[i], pivote, contexto) < 0) ++i;
        while (j > first && compara(pivote, t[j], contexto) < 0) --j;
        if (i <= j) {
          T* x = t[i];
          t[i] = t[j];
          t[j] = x;
          ++i;
          --j;
        }
      } while (i <= j);
      // The smaller part recursively, the larger in this loop: the depth stays logarithmic even for a
      // comparison that splits every range at its end.
      if (j - first < last - i) {
        if (first < j) Ordena(first, j, compara, contexto);
        first = i;
      } else {
        if (i < last) Ordena(i, last, compara, contexto);
        last = j;
      }
    }
  }
};

// Owns heap copies of values, each made with T's assignment.
template <class T>
class Vector : public VectorP<T> {
 public:
  Vector(int32_t capacidad, int32_t step) : VectorP<T>(capacidad, step, true) {}
  // The copy gets the source's room, so that a vector that may not grow holds as much as its source.
  Vector(Vector const& otro) : VectorP<T>(otro.nmax_ > otro.n_ ? otro.nmax_ : otro.n_, otro.step_, true) {
    *this = otro;
  }

  // Takes the source's base and values. Elements already held are reused for the first slots; those
  // past the source's count are deleted rather than left behind.
  Vector& operator=(Vector const& otro) {
    if (this == &otro) return *this;
    this->base_ = otro.base_;
    for (int32_t s = otro.n_; s < this->n_; ++s) Delete_And_Null(this->tabla_[s]);
    if (this->n_ > otro.n_) this->n_ = otro.n_;
    this->Crece(otro.n_ - this->n_);
    for (int32_t s = 0; s < this->n_; ++s) {
      if (otro.tabla_[s] == nullptr) {
        Delete_And_Null(this->tabla_[s]);
      } else if (this->tabla_[s] == nullptr) {
        this->tabla_[s] = Copia(*otro.tabla_[s]);
      } else {
        *this->tabla_[s] = *otro.tabla_[s];
      }
    }
    return *this;
  }

  // Stores a heap copy of *item at public index `index` (appends when negative) and returns its slot.
  // An index below the base is reported after the slot was added, as callers have always seen it.
  virtual int32_t Add(T const* item, int32_t index = -1) {
    if (item == nullptr) this->Index_Error(16, index);
    int32_t s = Posicion(index, 12);
    Coloca(s, Copia(*item));
    return s;
  }

  // The stack use (saved matrices): a copy of the element in the last slot, which is deleted and
  // removed. A pop without a matching push is a misuse, reported as `Last` reports it.
  T Pop() {
    T valor(this->Last());
    this->Delete_At(this->base_ + this->n_ - 1);
    return valor;
  }

  // Like `Add` with a default-constructed element, which is returned.
  T& Insert_New(int32_t index = -1) {
    int32_t s = Posicion(index, 13);
    T* nuevo = new (std::nothrow) T();
    Verifica_Ptr(nuevo, sizeof(T), 1);
    Coloca(s, nuevo);
    return *nuevo;
  }

 protected:
  static T* Copia(T const& valor) {
    T* copia = new (std::nothrow) T();
    Verifica_Ptr(copia, sizeof(T), 1);
    try {
      *copia = valor;
    } catch (...) {
      delete copia;
      throw;
    }
    return copia;
  }

  // Stores an element of the vector's own at slot s, moving the later slots up; the element is not
  // lost when the table cannot grow.
  void Coloca(int32_t s, T* elemento) {
    try {
      this->Abre_Slot(s);
    } catch (...) {
      delete elemento;
      throw;
    }
    this->tabla_[s] = elemento;
  }

 private:
  // The slot an insertion at `index` goes to. Past the end there is no slot to move up, so such an
  // index is reported (error 7) with the vector untouched; below the base the slot is added first and
  // then `bajo_base` is reported.
  int32_t Posicion(int32_t index, int32_t bajo_base) {
    if (index < 0) return this->n_;
    int64_t s = this->Slot(index);
    if (s > this->n_) this->Index_Error(7, static_cast<int32_t>(s));
    if (s < 0) {
      this->Crece(1);
      this->Index_Error(bajo_base, static_cast<int32_t>(s));
    }
    return static_cast<int32_t>(s);
  }
};

// A `Vector` kept in ascending order by T's operator<.
template <class T>
class VectorO : public Vector<T> {
 public:
  VectorO(int32_t capacidad, int32_t step) : Vector<T>(capacidad, step) {}

  // The order chooses the slot; the index is not read. An item equal to existing ones goes before
  // the first of them.
  int32_t Add(T const* item, int32_t /*index*/ = -1) override {
    if (item == nullptr) this->Index_Error(16, 0);
    int32_t s = Insert_Position(item);
    this->Coloca(s, this->Copia(*item));
    return s;
  }

  // First slot whose element is not less than the item, or the count (a linear scan).
  int32_t Insert_Position(T const* item) const {
    for (int32_t s = 0; s < this->n_; ++s) {
      if (!(*this->Ocupado(s, 7, 8) < *item)) return s;
    }
    return this->n_;
  }
};

// A `VectorP` kept in order by T's operator< and operator==.
template <class T>
class VectorPO : public VectorP<T> {
 public:
  VectorPO(int32_t capacidad, int32_t step, bool owns) : VectorP<T>(capacidad, step, owns) {}

  // Stores the pointer at its ordered position (index negative) or at slot `index`, and returns the
  // slot. A null item would break every later comparison, so it is reported (error 16) as the other
  // additions do; a slot past the end is reported as error 7.
  int32_t Add(T* item, int32_t index = -1) {
    if (item == nullptr) this->Index_Error(16, index);
    int32_t s = index;
    if (index < 0) {
      s = Insert_Position(item);
    } else if (index > this->n_) {
      this->Index_Error(7, index);
    }
    this->Abre_Slot(s);
    this->tabla_[s] = item;
    return s;
  }

  // The slot of an element equal to the item when there is one, otherwise the slot of the first
  // greater element (or the count). Empty slots have no place in an ordered vector and are reported
  // (error 8) when the search meets one.
  int32_t Insert_Position(T const* item) const {
    int32_t n = this->n_;
    if (n == 0) return 0;
    auto e = [this](int32_t s) -> T const& { return *this->Ocupado(s, 7, 8); };
    int32_t lo = 0;
    int32_t hi = n - 1;
    bool primera = true;
    while (hi > lo) {
      if (primera || hi - lo < 2) {
        primera = false;
        if (*item < e(lo)) return lo;
        if (*item == e(lo)) return lo;
        if (e(hi) < *item) return hi + 1;
        if (*item == e(hi) || hi - lo < 2) return hi;
      }
      int32_t mid = (lo + hi) / 2;
      if (e(mid) < *item) {
        lo = mid;
      } else if (*item < e(mid)) {
        hi = mid;
      } else {
        return mid;
      }
    }
    return (*item == e(0) || *item < e(0)) ? 0 : 1;
  }
};

// Either one packed block of constructed elements (large collections of small records without one
// allocation each) or a table of element pointers. Index i is element i: there is no base index. It
// starts in the table form; `SetSize` with packing turns it packed, and any insertion at an index or
// removal unpacks it for good.
template <class T>
class VectorQ {
 public:
  // The packed form is used only up to this many bytes.
  static constexpr int64_t kMaxBytesEmpaquetado = 300000000;

  // A vector that does not own its elements never deletes them.
  explicit VectorQ(bool owns = true) : n_(0), nmax_(0), almacen_(nullptr), flags_(owns ? 0 : kNoPropio) {}
  VectorQ(VectorQ const&) = delete;
  VectorQ& operator=(VectorQ const&) = delete;
  ~VectorQ() { Clear(true); }

  int32_t Count() const { return n_; }
  int32_t Capacity() const { return nmax_; }
  bool Packed() const { return (flags_ & kEmpaquetado) != 0; }
  bool Owns() const { return (flags_ & kNoPropio) == 0; }

  // Prepares room for n elements. Packing is kept only by a vector that holds nothing or is already
  // packed, and is refused past `kMaxBytesEmpaquetado`. Packed: a new block of n constructed elements,
  // none in use (nothing happens when n is the current count). Table: unpacks, then grows the table so
  // that n elements fit without further growth, keeping the count.
  void SetSize(int32_t n, bool empaquetado) {
    if (n_ > 0 && !Packed()) empaquetado = false;
    if (n < 0 || static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)) > kMaxBytesEmpaquetado) {
      empaquetado = false;
    }
    if (empaquetado) {
      if (n == n_) return;
      Clear(true);
      T* bloque = new (std::nothrow) T[static_cast<size_t>(n)];
      Verifica_Ptr(bloque, sizeof(T), n);
      almacen_ = bloque;
      nmax_ = n;
      n_ = 0;
      flags_ |= kEmpaquetado;
    } else {
      Unpack();
      if (n > n_) {
        int32_t n_antes = n_;
        Grow_Table(n - n_, 1);
        n_ = n_antes;
      }
    }
  }

  // The next element of the packed block, or a new heap element appended to the (unpacked) table.
  T& New_Item() {
    if (Packed() && n_ < nmax_) return Bloque()[n_++];
    Unpack();
    T* nuevo = new (std::nothrow) T();
    Verifica_Ptr(nuevo, sizeof(T), 1);
    try {
      Grow_Table(1, -1);
    } catch (...) {
      delete nuevo;
      throw;
    }
    Tabla()[n_ - 1] = nuevo;
    return *nuevo;
  }

  // Adds n null slots to the count; a table that is too small is replaced by one of count + step + 2
  // slots (a negative step means 1000). A packed vector is unpacked first.
  void Grow_Table(int32_t n, int32_t step) { Crece(n, step); }

  bool Exists(int32_t i) const {
    if (i < 0 || i >= n_) return false;
    return Packed() ? almacen_ != nullptr : Tabla()[i] != nullptr;
  }

  T& operator[](int32_t i) { return Elemento(i, 7, 8); }
  T const& operator[](int32_t i) const { return Elemento(i, 7, 8); }
  T& Item(int32_t i) { return Elemento(i, 9, 10); }
  T const& Item(int32_t i) const { return Elemento(i, 9, 10); }

  // Stores the pointer by the placement rules of `VectorP<T>::Insert` (base 0, growth step 1000) and
  // returns its position. A packed vector is unpacked first.
  int32_t Insert(T* item, int32_t index = -1) {
    if (item == nullptr) Index_Error(16, index);
    Unpack();
    if (index < 0) {
      Crece(1, kPasoInsercion);
      Tabla()[n_ - 1] = item;
      return n_ - 1;
    }
    if (index >= n_) {
      Crece(static_cast<int64_t>(index) - n_ + 1, kPasoInsercion);
    } else if (Tabla()[index] != nullptr) {
      Crece(1, kPasoInsercion);
      T** t = Tabla();
      std::memmove(t + index + 1, t + index, static_cast<size_t>(n_ - 1 - index) * sizeof(T*));
    }
    Tabla()[index] = item;
    return index;
  }

  // Turns the packed block into a table of count + 1 slots holding heap copies in order; the count is
  // kept.
  void Unpack() {
    if (!Packed()) return;
    T** tabla = vectores_detalle::Nueva_Tabla<T>(static_cast<int64_t>(n_) + 1);
    T* bloque = Bloque();
    for (int32_t i = 0; i < n_; ++i) {
      T* copia = new (std::nothrow) T(bloque[i]);
      if (copia == nullptr) {
        for (int32_t k = 0; k < i; ++k) delete tabla[k];
        delete[] tabla;
        Verifica_Ptr(nullptr, sizeof(T), 1);
      }
      tabla[i] = copia;
    }
    delete[] bloque;
    almacen_ = tabla;
    nmax_ = n_ + 1;
    flags_ &= ~kEmpaquetado;
  }

  // Takes element i out (deleting it when asked and owned). With `compacta` the later elements move
  // down; without, the slot empties and a vector whose last slot empties drops every trailing empty
  // slot from its count. A packed vector is unpacked first; an index outside does nothing more.
  void Remove_At(int32_t i, bool compacta, bool borra) {
    Unpack();
    if (i < 0 || i >= n_) return;
    T** t = Tabla();
    if (borra && Owns()) Delete_And_Null(t[i]);
    if (compacta) {
      Remove_Slot(i);
      return;
    }
    t[i] = nullptr;
    if (i == n_ - 1) {
      while (n_ > 0 && t[n_ - 1] == nullptr) --n_;
    }
  }

  // Moves the slots after i down by one without deleting anything.
  void Remove_Slot(int32_t i) {
    Unpack();
    if (i < 0 || i >= n_) return;
    T** t = Tabla();
    std::memmove(t + i, t + i + 1, static_cast<size_t>(n_ - i - 1) * sizeof(T*));
    --n_;
    t[n_] = nullptr;
  }

  // Back to an empty table form. A packed block is always destroyed (it is the vector's own); table
  // elements are deleted when asked and owned.
  void Clear(bool borra) {
    if (Packed()) {
      delete[] Bloque();
    } else {
      T** t = Tabla();
      if (borra && Owns()) {
        for (int32_t i = 0; i < n_; ++i) delete t[i];
      }
      delete[] t;
    }
    almacen_ = nullptr;
    n_ = 0;
    nmax_ = 0;
    flags_ &= ~kEmpaquetado;
  }

  void Swap(VectorQ& otro) {
    int32_t n = n_;
    n_ = otro.n_;
    otro.n_ = n;
    int32_t nmax = nmax_;
    nmax_ = otro.nmax_;
    otro.nmax_ = nmax;
    uint32_t flags = flags_;
    flags_ = otro.flags_;
    otro.flags_ = flags;
    void* almacen = almacen_;
    almacen_ = otro.almacen_;
    otro.almacen_ = almacen;
  }

  [[noreturn]] void Index_Error(int32_t codigo, int32_t indice) const {
    Error_Vectores_DG_x(codigo, "q", n_ < nmax_ ? n_ : nmax_, indice, nmax_, -1);
  }

 private:
  static constexpr uint32_t kEmpaquetado = 1;
  static constexpr uint32_t kNoPropio = 2;
  static constexpr int32_t kPasoInsercion = 1000;

  T* Bloque() const { return static_cast<T*>(almacen_); }
  T** Tabla() const { return static_cast<T**>(almacen_); }

  T& Elemento(int32_t i, int32_t fuera, int32_t vacio) const {
    if (i < 0 || i >= n_) Index_Error(fuera, i);
    if (Packed()) return Bloque()[i];
    T* e = Tabla()[i];
    if (e == nullptr) Index_Error(vacio, i);
    return *e;
  }

  void Crece(int64_t n, int32_t step) {
    Unpack();
    if (n <= 0) return;
    int64_t nuevo = n_ + n;
    if (nuevo > nmax_) {
      int64_t capacidad = nuevo + (step < 0 ? kPasoInsercion : step) + 2;
      T** tabla = vectores_detalle::Nueva_Tabla<T>(capacidad);
      if (n_ > 0) std::memcpy(tabla, Tabla(), static_cast<size_t>(n_) * sizeof(T*));
      delete[] Tabla();
      almacen_ = tabla;
      nmax_ = static_cast<int32_t>(capacidad);
    }
    n_ = static_cast<int32_t>(nuevo);
  }

  int32_t n_;
  int32_t nmax_;
  // Packed: a block of nmax_ constructed elements, the first n_ in use. Table: nmax_ element pointers.
  void* almacen_;
  // Bit 0: packed form. Bit 1: the vector does not own its elements.
  uint32_t flags_;
};
