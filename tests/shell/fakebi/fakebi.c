/* A stand-in for the BI engine: the exports the launcher calls. Each call is appended to a
   record, one line per call ("Connect mod|alias|server|user|dbuser|dbpassword|3"), which the
   tests read with fakebi_registro; fakebi_reinicia clears it and sets the version returned
   and whether Connect succeeds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int versao = 3;
static int conectaFunciona = 1;
static unsigned char conectado = 0;
static char *registro = NULL;
static size_t tamanho = 0;

static void anota(const char *linha)
{
    size_t n = strlen(linha);
    char *novo = realloc(registro, tamanho + n + 2);
    if (!novo)
        return;
    registro = novo;
    memcpy(registro + tamanho, linha, n);
    tamanho += n;
    registro[tamanho++] = '\n';
    registro[tamanho] = '\0';
}

void fakebi_reinicia(int versaoRetornada, int conectaComSucesso)
{
    versao = versaoRetornada;
    conectaFunciona = conectaComSucesso;
    conectado = 0;
    free(registro);
    registro = NULL;
    tamanho = 0;
}

const char *fakebi_registro(void) { return registro ? registro : ""; }

int ObtemVersao(void)
{
    anota("ObtemVersao");
    return versao;
}

void PrepareAmbiente(void) { anota("PrepareAmbiente"); }

const char *ObtemFileIni(void)
{
    anota("ObtemFileIni");
    return "LojaraBI.ini";
}

void Connect(const char *modulo, const char *alias, const char *servidor, const char *usuario,
             const char *usuarioBanco, const char *senhaBanco, unsigned char tipo)
{
    char linha[2048];
    snprintf(linha, sizeof linha, "Connect %s|%s|%s|%s|%s|%s|%d", modulo, alias, servidor, usuario,
             usuarioBanco, senhaBanco, tipo);
    anota(linha);
    conectado = conectaFunciona ? 1 : 0;
}

unsigned char Connected(void) { return conectado; }

void MenuClick(const char *arquivo, const char *titulo, int opcoes, int left, int top, int width,
               int height)
{
    char linha[4096];
    snprintf(linha, sizeof linha, "MenuClick %s|%s|%d|%d,%d,%d,%d", arquivo, titulo, opcoes, left, top,
             width, height);
    anota(linha);
}

void Disconnect(void)
{
    anota("Disconnect");
    conectado = 0;
}

void AbrirConfiguracoes(void) { anota("AbrirConfiguracoes"); }

void SobreLojaraBI(void) { anota("SobreLojaraBI"); }
