" Tessary documents: named pages of text joined by page and program links.
autocmd BufRead,BufNewFile *.tsy setfiletype tessary
