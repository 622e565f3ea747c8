/*
 * Finds which units of a sale's IT goods can be zero-rated under value caps. The constructor
 * settles the caps, from TD_MPB or the built-in defaults; AdicionaItem then turns accepted items
 * into pieces, unit by unit, filed in lists by NCM. Processa forms sets from those lists, and each
 * set raises Isentos on the items behind it, which ItensFiscais hands to the caller. A piece
 * leaves its list when a set takes it, so the order of the steps in Processa decides the outcome.
 */
#include "pricing/ljumpbem.h"
#include "foundation/ljufabricaconexaouni.h"
#include "foundation/ljuhelperconexaouni.h"
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/waitcursor.h"
#include "pricing/ljuconjuntoincisoi.h"
#include "pricing/ljuconjuntoincisoii.h"
#include "pricing/ljuconjuntoincisoiii.h"
#include "pricing/ljuconjuntoincisoiv.h"
#include "pricing/ljuconjuntoincisov.h"
#include "pricing/ljuconjuntoincisovi.h"
#include "pricing/ljuconjuntoincisovii.h"
#include "pricing/ljuconjuntoincisoviii.h"

#include <algorithm>
#include <vector>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList kSqlFuncionalidade = {u" SELECT COUNT(*) AS EXISTE FROM TT_FUN"_s,
                                        u"  WHERE NOMFUN = CAST(TRIM('TD_MPB') AS CHAR(10))"_s};
const QString kSqlTetos = u"SELECT * FROM TD_MPB"_s;

const QString kIncisoI = u"Inciso I"_s;
const QString kIncisoII = u"Inciso II"_s;
const QString kIncisoIII = u"Inciso III"_s;
const QString kIncisoIV = u"Inciso IV"_s;
const QString kIncisoV = u"Inciso V"_s;
const QString kIncisoVI = u"Inciso VI"_s;
const QString kIncisoVII = u"Inciso VII"_s;
const QString kIncisoVIII = u"Inciso VIII"_s;

// The caps used without TD_MPB.
double tetoPadrao(const QString &nome)
{
    static const std::pair<QString, double> tetos[] = {
        {kIncisoI, 2000}, {kIncisoII, 4000}, {kIncisoIII, 4000}, {kIncisoIV, 2100},
        {kIncisoV, 200},  {kIncisoVI, 2500}, {kIncisoVII, 1500}, {kIncisoVIII, 150},
    };
    for (const auto &[categoria, teto] : tetos) {
        if (categoria.compare(nome, Qt::CaseInsensitive) == 0)
            return teto;
    }
    return 0;   // no such category: nothing fits
}

// The start (00:00) of a day; sale dates keep their time of day.
QDateTime inicioDoDia(int ano, int mes, int dia) { return QDateTime(QDate(ano, mes, dia), QTime(0, 0)); }

// From this day on nothing is zero-rated.
QDateTime corte() { return inicioDoDia(2016, 1, 1); }
// The cut-off itself is excluded: a sale at 23:59 on 31/12/2015 still qualifies, one at 00:00 on
// 01/01/2016 does not.
bool antesDoCorte(const THardware &peca) { return peca.Data < corte(); }

// Values are prices of four decimals; a sum of them may lie a rounding error above a cap it
// reaches exactly, which still fits.
bool cabe(double valor, double teto) { return valor <= teto + 1e-7; }

// Notebooks, CPUs and all-in-ones: sold from 06/12/2005 on, and after the start of 09/04/2013
// only when made under the basic production process.
bool condicaoNotebook(const TItemFiscal &item)
{
    return item.Data >= inicioDoDia(2005, 12, 6) && (item.Data <= inicioDoDia(2013, 4, 9) || item.PPB);
}

bool ncmMonitor(int ncm)
{
    if (ncm >= 84716070 && ncm <= 84716079)
        return true;
    for (int m : {85284110, 85284120, 85284910, 85284921, 85284929, 85285110, 85285120, 85285910, 85285920,
                  85287200}) {
        if (ncm == m)
            return true;
    }
    return false;
}

// Only the first character counts, and only in upper case: "Tablet" gives 2, "t" gives 0. Empty
// text is caught first, since at(0) needs a character.
quint8 tipoMPB(const QString &texto)
{
    if (texto.isEmpty())
        return 0;
    switch (texto.at(0).unicode()) {
    case 'C': return 1;
    case 'T': return 2;
    case 'S': return 3;
    case 'R': return 4;
    default: return 0;
    }
}

// Makes one piece per unit, all pointing at the same item: a quantity of 3 gives three pieces, 0
// gives none. Sets can thus use some units of an item and leave others.
template <class Peca>
void criaPecas(THardwareList &lista, TItemFiscal *item, bool zeraValor)
{
    for (int i = 0; i < item->Quantidade; ++i)
        lista.Add(std::make_unique<Peca>(item, zeraValor));
}

// Pieces match when neither has the given origin, or when both have it and their items carry the
// same key. The key is compared, not the unit, so pieces from two units of one item match each
// other.
bool compativel(const THardware &a, const THardware &b, int origem)
{
    const bool da = a.Origem() == origem;
    const bool db = b.Origem() == origem;
    if (da != db)
        return false;
    return !da || a.Item->Item == b.Item->Item;
}

} // namespace

TMPBem::TMPBem(const QString &Servidor, const QString &Banco, const QString &TipoServidor, const QString &Usuario,
               const QString &Senha, int tempoLimiteConexao)
    : itens_(std::make_unique<TItemFiscalList>())
{
    if (Servidor.isEmpty()) {
        UsaPadrao = true;
        return;
    }
    conexao_.reset(TFabricaConexaoUni::CriaConexao(Servidor, Banco, TipoServidor, Usuario, Senha));
    ConnectionParams params = conexao_->Params();
    params.connectTimeoutS = tempoLimiteConexao;
    conexao_->SetParams(params);
    WaitCursor espera;
    Connection *conexao = conexao_.get();
    THelperConexaoUni::AbreConexao(conexao);
    UsaPadrao = false;
    // Only the reading of the caps is covered: a failure to open the connection reaches the caller
    // unchanged, while one in leTetos becomes the fixed kErroLeituraTetosMPBem message.
    try {
        leTetos();
    } catch (const std::exception &) {
        throw TLojaraException(kErroLeituraTetosMPBem);
    }
}

TMPBem::~TMPBem()
{
    Limpa();
    THelperConexaoUni::FechaConexao(conexao_.get());
}

void TMPBem::leTetos()
{
    Query q(conexao_.get());
    q.SQL().Assign(kSqlFuncionalidade);
    q.Open();
    const bool registrada = q.FieldByName(u"EXISTE"_s).AsInteger() != 0;
    q.Close();
    if (!registrada) {
        UsaPadrao = true;
        return;
    }
    q.SQL().Assign({kSqlTetos});
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto inciso = std::make_unique<TInciso>();
        inciso->CODTAB = q.FieldByName(u"CODTAB"_s).AsInteger();
        inciso->DESMPB = q.FieldByName(u"DESMPB"_s).AsString();
        const Field &vlrmax = q.FieldByName(u"VLRMAX"_s);
        // A NULL leaves VLRMAX unset, which is how Teto tells an empty cap from a cap of 0.
        if (!vlrmax.IsNull())
            inciso->VLRMAX = vlrmax.AsFloat();
        inciso->MPBATI = q.FieldByName(u"MPBATI"_s).AsBoolean();
        Incisos.Add(std::move(inciso));
    }
    q.Close();
}

void TMPBem::AdicionaItem(int NCM, int Quantidade, double Valor, const QString &Item, const QDateTime &Data,
                          const QString &TipoMPB, bool PPB)
{
    Classifica(std::make_unique<TItemFiscal>(NCM, Item, Valor, Quantidade, Data, tipoMPB(TipoMPB), PPB));
}

// Picks the piece list by NCM and applies that category's date and PPB conditions. An item that
// matches no branch or fails its conditions is freed on return and never reaches ItensFiscais.
// Value caps and the 2016 cut-off are left to Processa.
void TMPBem::Classifica(std::unique_ptr<TItemFiscal> item)
{
    const int ncm = item->NCM;
    // The plain pointer stays good after the final move, since moving the unique_ptr changes the
    // owner and not the object's address.
    TItemFiscal *i = item.get();
    bool mantem = false;
    if (ncm == 85176241 || ncm == 85176277) {
        mantem = i->Data >= inicioDoDia(2013, 4, 9) && i->PPB && i->TipoMPB == 4;
        if (mantem)
            criaPecas<TRoteador>(Roteadores, i, false);
    } else if (ncm == 85171231) {
        mantem = i->Data >= inicioDoDia(2013, 4, 9) && i->PPB && i->TipoMPB == 3;
        if (mantem)
            criaPecas<TSmartphone>(Smartphones, i, false);
    } else if (ncm == 84713012 || ncm == 84713019 || ncm == 84713090) {
        mantem = condicaoNotebook(*i);
        if (mantem)
            criaPecas<TNotebook>(Notebooks, i, false);
    } else if (ncm > 84714099 && ncm <= 84714199) {
        mantem = i->Data >= inicioDoDia(2012, 4, 3) && i->PPB;
        if (mantem)
            criaPecas<TTablet>(Tablets, i, false);
    } else if (ncm == 85176255 || ncm == 85176262 || ncm == 85176272) {
        mantem = i->Data >= inicioDoDia(2012, 4, 3);
        if (mantem)
            criaPecas<TModem>(Modems, i, false);
    } else if (ncmMonitor(ncm)) {
        mantem = true;
        criaPecas<TMonitor>(Monitores, i, false);
    } else if (ncm == 84715010) {
        mantem = condicaoNotebook(*i);
        if (mantem)
            criaPecas<TCPU>(CPUs, i, false);
    } else if (ncm == 84716052) {
        mantem = true;
        criaPecas<TTeclado>(Teclados, i, false);
    } else if (ncm == 84716053) {
        mantem = true;
        criaPecas<TMouse>(Mouses, i, false);
    } else if (ncm == kNcmAllInOne) {
        mantem = condicaoNotebook(*i);
        if (mantem) {
            // Per unit: the computer with the item's value; its own keyboard and mouse (type
            // "C") or its own screen (other types) at 0.
            for (int u = 0; u < i->Quantidade; ++u) {
                // Two units of type "C" at 3000 give two CPUs at 3000 plus two keyboards and two
                // mice at 0, so the price enters a set's sum once.
                CPUs.Add(std::make_unique<TCPU>(i, false));
                if (i->TipoMPB == 1) {
                    Teclados.Add(std::make_unique<TTeclado>(i, true));
                    Mouses.Add(std::make_unique<TMouse>(i, true));
                } else {
                    Monitores.Add(std::make_unique<TMonitor>(i, true));
                }
            }
        }
    }
    if (mantem)
        itens_->Add(std::move(item));
}

bool TMPBem::CompativelTipoC(const THardware &a, const THardware &b) { return compativel(a, b, 1); }

bool TMPBem::CompativelTipoOutro(const THardware &a, const THardware &b) { return compativel(a, b, 2); }

// The set searches take the first combination that fits, so this order decides which monitor, CPU,
// keyboard and mouse end up together. The lists left out hold pieces judged one by one, where
// order does not change which ones qualify.
void TMPBem::Ordena()
{
    for (THardwareList *lista : {&CPUs, &Monitores, &Mouses, &Notebooks, &Teclados})
        lista->OrdenaPorValor();
}

void TMPBem::Processa()
{
    Ordena();
    processaPecaUnica<TNotebook, TConjuntoIncisoII>(Notebooks, kIncisoII,
                                                    [](const THardware &p, double teto) { return cabe(p.Valor, teto); });
    // Modems sold before 09/04/2013 had a cap of 150 of their own.
    processaPecaUnica<TModem, TConjuntoIncisoV>(Modems, kIncisoV, [](const THardware &p, double teto) {
        // With the default cap of 200, a modem at 180 fails if sold on 08/04/2013 and passes from
        // 09/04/2013 on. The 150 is fixed and ignores TD_MPB.
        return p.Data < inicioDoDia(2013, 4, 9) ? cabe(p.Valor, 150) : cabe(p.Valor, teto);
    });
    processaPecaUnica<TTablet, TConjuntoIncisoVI>(Tablets, kIncisoVI,
                                                  [](const THardware &p, double teto) { return cabe(p.Valor, teto); });
    processaIncisoIII();
    processaIncisoIV();
    processaPecaUnica<TCPU, TConjuntoIncisoI>(CPUs, kIncisoI,
                                              [](const THardware &p, double teto) { return cabe(p.Valor, teto); });
    processaPecaUnica<TSmartphone, TConjuntoIncisoVII>(
        Smartphones, kIncisoVII, [](const THardware &p, double teto) { return cabe(p.Valor, teto); });
    processaPecaUnica<TRoteador, TConjuntoIncisoVIII>(
        Roteadores, kIncisoVIII, [](const THardware &p, double teto) { return cabe(p.Valor, teto); });
}

// Each piece that meets the condition becomes a set of its own. The cast to Peca holds because
// Classifica puts a single piece type in each list.
template <class Peca, class Conjunto, class Condicao>
void TMPBem::processaPecaUnica(THardwareList &lista, const QString &categoria, Condicao condicao)
{
    const double teto = Teto(categoria);
    for (int i = 0; i < lista.Count();) {
        THardware *peca = lista[i];
        if (antesDoCorte(*peca) && condicao(*peca, teto)) {
            // the next piece moves into position i
            registra(std::make_unique<Conjunto>(static_cast<Peca *>(peca)), {{&lista, peca}}, {peca->Item});
            continue;
        }
        ++i;
    }
}

// For each monitor, searches CPUs, keyboards and mice in list order and keeps the first
// combination within the cap, not the best one. With a cap of 4000, a monitor at 900 rejects a CPU
// at 3200 (4100) but takes one at 2900 (3800); a keyboard at 100 and a mouse at 50 bring the set
// to 3950, which fits.
void TMPBem::processaIncisoIII()
{
    const double teto = Teto(kIncisoIII);
    for (int i = 0; i < Monitores.Count();) {
        THardware *monitor = Monitores[i];
        bool formou = false;
        if (antesDoCorte(*monitor) && cabe(monitor->Valor, teto) && CPUs.Count() > 0 && Teclados.Count() > 0
            && Mouses.Count() > 0) {
            for (int c = 0; c < CPUs.Count() && !formou; ++c) {
                THardware *cpu = CPUs[c];
                const double comCpu = monitor->Valor + cpu->Valor;
                // Testing the partial sum here skips a CPU that is already too dear before the
                // inner loops run.
                if (!antesDoCorte(*cpu) || !CompativelTipoOutro(*monitor, *cpu) || !cabe(comCpu, teto))
                    continue;
                for (int t = 0; t < Teclados.Count() && !formou; ++t) {
                    THardware *teclado = Teclados[t];
                    const double comTeclado = comCpu + teclado->Valor;
                    if (!antesDoCorte(*teclado) || !CompativelTipoC(*cpu, *teclado) || !cabe(comTeclado, teto))
                        continue;
                    for (int m = 0; m < Mouses.Count(); ++m) {
                        THardware *mouse = Mouses[m];
                        if (!antesDoCorte(*mouse) || !CompativelTipoC(*cpu, *mouse)
                            || !cabe(comTeclado + mouse->Valor, teto))
                            continue;
                        auto conjunto = std::make_unique<TConjuntoIncisoIII>(
                            static_cast<TMonitor *>(monitor), static_cast<TCPU *>(cpu),
                            static_cast<TTeclado *>(teclado), static_cast<TMouse *>(mouse));
                        const std::initializer_list<PecaNaLista> pecas = {
                            {&Monitores, monitor}, {&CPUs, cpu}, {&Teclados, teclado}, {&Mouses, mouse}};
                        // The items listed are those that get one unit counted. With origin 1 the
                        // keyboard and mouse share the CPU's item key, with origin 2 the monitor
                        // does, so the CPU's item stands for them.
                        switch (cpu->Origem()) {
                        case 1:
                            registra(std::move(conjunto), pecas, {cpu->Item, monitor->Item});
                            break;
                        case 2:
                            registra(std::move(conjunto), pecas, {cpu->Item, teclado->Item, mouse->Item});
                            break;
                        default:
                            registra(std::move(conjunto), pecas, {monitor->Item, cpu->Item, teclado->Item, mouse->Item});
                            break;
                        }
                        formou = true;
                        break;
                    }
                }
            }
        }
        // After a set, the next monitor has moved into position i, so the index stays.
        if (!formou)
            ++i;
    }
}

// Works like processaIncisoIII without the monitor, on the CPUs that step left over. At the
// default cap of 2100, a CPU at 1950 and a keyboard at 100 reach 2050; a mouse at 80 is passed
// over (2130) for one at 50, which gives exactly 2100.
void TMPBem::processaIncisoIV()
{
    const double teto = Teto(kIncisoIV);
    for (int i = 0; i < CPUs.Count();) {
        THardware *cpu = CPUs[i];
        bool formou = false;
        if (antesDoCorte(*cpu) && cabe(cpu->Valor, teto) && Teclados.Count() > 0 && Mouses.Count() > 0) {
            for (int t = 0; t < Teclados.Count() && !formou; ++t) {
                THardware *teclado = Teclados[t];
                const double comTeclado = cpu->Valor + teclado->Valor;
                if (!antesDoCorte(*teclado) || !CompativelTipoC(*cpu, *teclado) || !cabe(comTeclado, teto))
                    continue;
                for (int m = 0; m < Mouses.Count(); ++m) {
                    THardware *mouse = Mouses[m];
                    if (!antesDoCorte(*mouse) || !CompativelTipoC(*cpu, *mouse) || !cabe(comTeclado + mouse->Valor, teto))
                        continue;
                    auto conjunto = std::make_unique<TConjuntoIncisoIV>(
                        static_cast<TCPU *>(cpu), static_cast<TTeclado *>(teclado), static_cast<TMouse *>(mouse));
                    const std::initializer_list<PecaNaLista> pecas = {
                        {&CPUs, cpu}, {&Teclados, teclado}, {&Mouses, mouse}};
                    if (cpu->Origem() == 1)
                        registra(std::move(conjunto), pecas, {cpu->Item});
                    else
                        registra(std::move(conjunto), pecas, {cpu->Item, teclado->Item, mouse->Item});
                    formou = true;
                    break;
                }
            }
        }
        if (!formou)
            ++i;
    }
}

void TMPBem::registra(std::unique_ptr<TConjunto> conjunto, std::initializer_list<PecaNaLista> pecas,
                      std::initializer_list<TItemFiscal *> itens)
{
    for (const PecaNaLista &p : pecas)
        p.peca->Utilizado = true;
    std::vector<TItemFiscal *> contados;
    for (TItemFiscal *item : itens) {
        // Repeats are found by address, so an item gives one unit per set even when listed for
        // several pieces.
        if (std::find(contados.begin(), contados.end(), item) != contados.end())
            continue;
        contados.push_back(item);
        ++item->Isentos;
    }
    // The key is looked up before the set is moved away. When a set with that key is already
    // stored, only its Quantidade grows and the new one is freed on return.
    const int existente = LocalizaConjunto(conjunto->Chave);
    if (existente >= 0)
        ++conjuntos_[existente]->Quantidade;
    else
        conjuntos_.Add(std::move(conjunto));
    // Used pieces move to usadas_ instead of being freed, because the stored set still points at
    // them. The callers' loops depend on the pieces leaving their lists, which also keeps a piece
    // out of a second set.
    for (const PecaNaLista &p : pecas)
        usadas_.Add(p.lista->Extract(p.lista->IndexOf(p.peca)));
}

int TMPBem::LocalizaConjunto(const QString &chave) const
{
    for (int i = 0; i < conjuntos_.Count(); ++i) {
        if (conjuntos_[i]->Chave == chave)
            return i;
    }
    return -1;
}

// Call it after Processa, when the sets have been counted in Isentos. The caller becomes the
// owner, and an empty list takes the old one's place because Classifica and Limpa use itens_
// without a null test.
std::unique_ptr<TItemFiscalList> TMPBem::ItensFiscais()
{
    return std::exchange(itens_, std::make_unique<TItemFiscalList>());
}

// Incisos is left alone, so the caps read at construction serve the next sale as well.
void TMPBem::Limpa()
{
    // the sets point at the pieces, the pieces at the items: free in that order
    conjuntos_.Clear();
    for (THardwareList *lista : {&CPUs, &Monitores, &Mouses, &Notebooks, &Tablets, &Modems, &Teclados, &Smartphones,
                                 &Roteadores, &usadas_})
        lista->Clear();
    itens_->Clear();
}

// TD_MPB registered without a row for the category (or with no rows at all), or with a row
// whose VLRMAX is empty: the category keeps its default cap. A zero-rate is never granted
// without a cap, and an empty cap is never read as 0.
double TMPBem::Teto(const QString &nome) const
{
    if (!UsaPadrao) {
        const QString procurado = nome.toUpper();
        for (const auto &inciso : Incisos) {
            if (inciso->DESMPB.toUpper() == procurado) {
                if (inciso->VLRMAX)
                    return *inciso->VLRMAX;
                // The first row with that name settles it: an empty cap there leads to the default
                // even if a later row has a value.
                break;
            }
        }
    }
    return tetoPadrao(nome);
}
