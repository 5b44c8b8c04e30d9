# SPDX-License-Identifier: MIT
# fish completion for pelorim-cli

set -l encodings utf-8 ansi shift_jis gbk gb2312 gb18030 big5 euc-jp euc-kr uhc koi8-r koi8-u \
    cp437 cp850 cp852 cp866 cp874 cp932 cp936 cp949 cp950 cp1250 cp1251 cp1252 cp1253 cp1254 \
    cp1255 cp1256 cp1257 cp1258 iso-8859-1 iso-8859-2 iso-8859-3 iso-8859-4 iso-8859-5 \
    iso-8859-6 iso-8859-7 iso-8859-8 iso-8859-9 iso-8859-13 iso-8859-15
set -l colours 白色 浅灰 灰色 黑色 浅绿 亮绿 纯绿 深绿 黑绿 浅粉 紫红 紫色 酱紫

complete -c pelorim-cli -s V -l symbol-version -x -a "(seq 0 40)" -d 'Symbol version, 0 automatic'
complete -c pelorim-cli -s l -l level -x -a 'L M Q H' -d 'Error-correction level'
complete -c pelorim-cli -s m -l mask -x -a 'auto best 0 1 2 3 4 5 6 7' -d 'Mask pattern'
complete -c pelorim-cli -s e -l encoding -x -a "$encodings" -d 'Text encoding'
complete -c pelorim-cli -s o -l output -r -F -d 'File to write, - for standard output'
complete -c pelorim-cli -s t -l type -x -a 'bmp png svg eps pdf txt utf8 utf8i ascii ansi' -d 'File type'
complete -c pelorim-cli -l scale -x -d 'Pixels per module'
complete -c pelorim-cli -s s -l size -x -d 'bmp or png of exactly N x N pixels'
complete -c pelorim-cli -l margin -x -d 'Light margin in modules'
complete -c pelorim-cli -l foreground -x -a "$colours" -d 'Dark colour, #RRGGBB or a name'
complete -c pelorim-cli -l background -x -a "$colours" -d 'Light colour, #RRGGBB or a name'
complete -c pelorim-cli -l info -d 'One JSON line about each symbol on standard error'
complete -c pelorim-cli -l verify -d 'Read back what was written; exit status 3 if it does not'
complete -c pelorim-cli -l batch -d 'One symbol per input line'
complete -c pelorim-cli -l dpi -x -d 'Dots per inch for png and bmp'
complete -c pelorim-cli -l eci -d 'An ECI designator for the encoding before the data'
complete -c pelorim-cli -s r -l read -r -F -d "One symbol's text from a file"
complete -c pelorim-cli -s j -l jobs -x -d 'Threads for --batch'
complete -c pelorim-cli -l first-line -x -d 'The number of the first --batch line'
complete -c pelorim-cli -s h -l help -d 'Print the options and exit'
complete -c pelorim-cli -l version -d 'Print the version and exit'
